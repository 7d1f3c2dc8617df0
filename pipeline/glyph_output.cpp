// The glyph records of a finished glyph outline: the box, the points in the file's
// orientation with their smooth joins, the finished hint map and the hints.
#include "pipeline/glyph_output.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "model/job.h"
#include "charstring/geometry.h"
#include "charstring/hints.h"
#include "charstring/outline_builder.h"
#include "exchange/exchange_writer.h"
#include "exchange/glyph_records.h"
#include "model/le_bytes.h"
#include "exchange/tags.h"
#include "model/glyph_slots.h"

namespace wxr {

namespace {

std::int16_t I16(int v) { return static_cast<std::int16_t>(v); }

void WriteI16(ExchangeWriter& w, std::uint16_t t, std::int16_t v) {
    w.WriteWordRecord(t, static_cast<std::uint16_t>(v));
}


}  // namespace

void WriteGlyph(ImportJob& job, OutlineBuilder& builder, std::int16_t /*index*/) {
    BuilderData& d = builder.d;
    InterpreterState& cs = job.scratch.cs;
    ExchangeWriter& w = JobWriter(job);
    if (!job.tables.glyphNames) return;

    // The lookup name carries its closing zero byte, as the stored names of encoded glyphs do.
    if (cs.glyphName.len == 0 || cs.glyphName.data[cs.glyphName.len - 1] != '\0') cs.glyphName.push('\0');
    const int slot = LookupGlyphSlot(job, cs.glyphName.view());
    if (slot < 0 || slot >= static_cast<int>(job.tables.glyphNames->size())) {
        // Every slot is taken: the glyph is left out, and the user is told at the end.
        if (slot < 0 && !cs.glyphIsComposite) CountGlyphLeftOut(job, cs.glyphName.view());
        return;
    }
    GlyphEntry* entry = job.font.hasGlyphEntry(slot) ? &(*job.font.glyphs)[static_cast<std::size_t>(slot)] : nullptr;

    int count = std::min<int>(d.pointCount, static_cast<int>(job.scratch.points.size()) - 1);
    if (count < 0) count = 0;
    if (count == 1 && IsMovePoint(job.scratch.points[1].type)) count = 0;

    if (count == 0) {
        if (job.setup.options && job.setup.options->skipEmptyChars() && slot != 32) {
            job.tables.glyphNames->clear(static_cast<std::size_t>(slot));
            return;
        }
        if (d.width == 0) return;
        if (entry) entry->written = true;
        WriteGlyphOpening(job, slot);
        WriteI16(w, tag::GlyphZero, 0);
        WriteI16(w, tag::Advance, d.width);
        const FontHeader* h = job.setup.header;
        WriteI16(w, tag::Top, h ? I16(h->FontBBox[3] - h->FontBBox[1]) : std::int16_t{0});
        w.WriteRecordHeader(tag::Points, 0);
        w.WriteRecordHeader(tag::GlyphEnd, 0);
        return;
    }

    if (!cs.glyphIsComposite) {
        const Box b = GlyphBox(job, job.scratch.points, count);
        d.xmin = b.xmin;
        d.ymin = b.ymin;
        d.xmax = b.xmax;
        d.ymax = b.ymax;
    }
    const std::int16_t top = d.ymax;
    d.hdrWidth = d.width;
    d.hdrHeight = I16(d.ymax - d.ymin);
    d.hdrTop = top;
    d.hdrLength = I16(count * 5);
    d.hdrZero = 0;
    if (entry) {
        entry->width = d.width;
        entry->advance = d.width;
        entry->height = d.hdrHeight;
        entry->top = top;
        entry->xmin = d.xmin;
        entry->ymin = d.ymin;
        entry->xmax = d.xmax;
        entry->ymax = d.ymax;
        entry->sidebearing = cs.SidebearingX;
        entry->written = true;
    }

    std::vector<OutlinePoint>& pts = job.scratch.points;
    for (int i = 1; i <= count; ++i)
        if (!IsCallMarker(pts[i].type)) pts[i].y = I16(top - pts[i].y);

    if (job.setup.options && job.setup.options->connections() && !cs.glyphIsComposite) MarkConnections(pts, count);

    // A move followed by another move is dropped; the points left are counted on the way.
    int kept = 0;
    int first = 0;
    for (int i = 1; i <= count; ++i) {
        if (i < count && (pts[i].type & 0xFC) == pt::Move && (pts[i + 1].type & 0xFC) == pt::Move)
            pts[i].type = pt::Deleted;
        if (pts[i].type != pt::Deleted) {
            ++kept;
            if (first == 0) first = i;
        }
    }

    WriteGlyphOpening(job, slot);
    const GlyphName& stored = std::as_const(*job.tables.glyphNames)[static_cast<std::size_t>(slot)];
    WriteGlyphCode(job, stored.view());

    const std::int16_t left = I16(d.xmin - 50);
    const std::int16_t topOffset = job.setup.header ? I16(top - ReferenceHeight(*job.setup.header)) : I16(top - 700);
    WriteI16(w, tag::Left, left);
    WriteI16(w, tag::TopOffset, topOffset);
    if (entry) {
        entry->leftValue = left;
        entry->topOffset = topOffset;
    }
    WriteI16(w, tag::GlyphZero, 0);
    WriteI16(w, tag::Advance, d.width);
    WriteI16(w, tag::Top, top);
    std::uint16_t stem3 = 0;
    if (d.flags & sf::HasVStem3) stem3 |= 1;
    if (d.flags & sf::HasHStem3) stem3 |= 2;
    w.WriteWordRecord(tag::Stem3, stem3);

    // The sidebearing point on the baseline opens an outline that does not begin with a move.
    const bool extraMove = first != 0 && pts[first].type != pt::Move;
    LeBytes out;
    if (extraMove) out.point(OutlinePoint{cs.SidebearingX, top, pt::Move});
    std::uint8_t* at = out.append(static_cast<std::size_t>(kept) * 5);
    for (int i = 1; i <= count; ++i)
        if (pts[i].type != pt::Deleted) at = PutPoint(at, pts[i]);
    w.WriteRecordHeader(tag::Points, static_cast<std::uint32_t>(out.size()));
    w.WriteData(out.data(), static_cast<std::uint16_t>(out.size()));
    if (entry) {
        entry->points.assign(out.data() + (extraMove ? 5 : 0), out.data() + out.size());
        entry->addedMove = extraMove;
    }

    const bool drop = job.setup.options && job.setup.options->hintMode() == HintMode::Drop;
    if (drop) {
        if (entry) {
            entry->hhints.clear();
            entry->vhints.clear();
        }
    } else {
        // The map is finished on the way out; the job's own map is left as the glyph built it,
        // like its hint arrays.
        const auto builtMap = job.font.hintMap;
        const int builtCount = job.font.hintMapCount;
        // A composite's map comes from its components' written maps, already in output point
        // numbers: finishing it again would move every number once more.
        if (!cs.glyphIsComposite) CompleteHintMap(job, static_cast<std::uint16_t>(count), slot);
        // Set starts name points of record 1201, which the added move opens.
        if (extraMove) ShiftSetStarts(job, 1);
        const bool hasReplacements = entry && !entry->hintReplacements.empty();
        const bool pastedHintSubr = job.setup.options && job.setup.options->pasteSubrs() && cs.hintSubrPasted;
        const int words = std::clamp(job.font.hintMapCount, 0, kHintMapWords);
        if (words > 0 && (hasReplacements || pastedHintSubr || cs.glyphIsComposite)) {
            LeBytes map;
            for (int i = 0; i < words; ++i) map.u16(job.font.hintMap[static_cast<std::size_t>(i)]);
            w.WriteRecordHeader(tag::HintMap, static_cast<std::uint32_t>(map.size()));
            w.WriteData(map.data(), static_cast<std::uint16_t>(map.size()));
            if (entry) entry->hintMap.assign(map.data(), map.data() + map.size());
        }
        job.font.hintMap = builtMap;
        job.font.hintMapCount = builtCount;
        const int hn = std::clamp(job.scratch.hhintCount, 0, kMaxHints);
        const int vn = std::clamp(job.scratch.vhintCount, 0, kMaxHints);
        if (hn > 0 || vn > 0) {
            if (entry) entry->hhints.clear();
            if (hn > 0) {
                LeBytes hb;
                for (int i = 1; i <= hn; ++i) {
                    const Hint& h = job.scratch.hhints[static_cast<std::size_t>(i)];
                    hb.i16(I16(top - topOffset - h.pos - h.width));
                    hb.i16(h.width);
                }
                w.WriteRecordHeader(tag::HHints, static_cast<std::uint32_t>(hb.size()));
                w.WriteData(hb.data(), static_cast<std::uint16_t>(hb.size()));
                if (entry) entry->hhints.assign(hb.data(), hb.data() + hb.size());
            }
            if (entry) entry->vhints.clear();
            if (vn > 0) {
                LeBytes vb;
                for (int i = 1; i <= vn; ++i) {
                    const Hint& h = job.scratch.vhints[static_cast<std::size_t>(i)];
                    vb.i16(I16(h.pos + cs.SidebearingX - left));
                    vb.i16(h.width);
                }
                w.WriteRecordHeader(tag::VHints, static_cast<std::uint32_t>(vb.size()));
                w.WriteData(vb.data(), static_cast<std::uint16_t>(vb.size()));
                if (entry) entry->vhints.assign(vb.data(), vb.data() + vb.size());
            }
        }
    }
    w.WriteRecordHeader(tag::GlyphEnd, 0);
}

}  // namespace wxr
