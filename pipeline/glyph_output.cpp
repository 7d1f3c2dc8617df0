// The glyph records of a finished glyph outline: the box, the points in the file's
// orientation with their smooth joins, the finished hint map and the hints.
#include "pipeline/glyph_output.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <vector>

#include "model/job.h"
#include "charstring/charstring_scratch.h"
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

// Stores the bytes of points 1..count at `at` and returns the end: a move followed by
// another move is marked deleted and dropped, like points already deleted. With Flip, the
// points are first turned to the file's orientation (y measured down from top).
template <bool Flip>
std::uint8_t* KeepPoints(OutlinePoint* pts, int count, std::int16_t top, std::uint8_t* at) {
    for (int i = 1; i <= count; ++i) {
        OutlinePoint& p = pts[i];
        const std::uint8_t type = p.type;
        if (Flip && !IsCallMarker(type)) p.y = I16(top - p.y);
        if ((type & 0xFC) == pt::Move && i < count && (pts[i + 1].type & 0xFC) == pt::Move) {
            p.type = pt::Deleted;
            continue;
        }
        if (type == pt::Deleted) continue;
        at = StorePoint(at, p);
    }
    return at;
}

}  // namespace

void WriteGlyph(ImportJob& job, OutlineBuilder& builder, std::int16_t /*index*/) {
    BuilderData& d = builder.d;
    CharstringScratch& scratch = *builder.context().scratch;
    InterpreterState& cs = scratch.cs;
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

    int count = std::min<int>(d.pointCount, static_cast<int>(scratch.points.size()) - 1);
    if (count < 0) count = 0;
    if (count == 1 && IsMovePoint(scratch.points[1].type)) count = 0;

    if (count == 0) {
        if (job.policy.skipEmptyChars && slot != 32) {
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
        const Box b = GlyphBox(job, scratch.points, count, cs.glyphMode);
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

    std::vector<OutlinePoint>& pts = scratch.points;
    const bool connections = job.policy.connections && !cs.glyphIsComposite;
    // The points in the file's orientation: y measured down from the top.
    if (connections) {
        for (int i = 1; i <= count; ++i)
            if (!IsCallMarker(pts[i].type)) pts[i].y = I16(top - pts[i].y);
        MarkConnections(pts, count);
    }

    // The payloads are built where they are kept: in the font's store when the glyph has an
    // entry and composites are pasted (which copy their components' records), else in room
    // that serves every glyph, each payload written before the next is built.
    GlyphTable* const table = job.font.glyphs.get();
    const bool keep = entry && job.policy.pasteComposites;
    LeBytes local;
    auto room = [&](std::size_t n) {
        return keep ? table->payloads.reserve(n) : table ? table->payloads.scratch(n) : local.append(n);
    };
    auto kept = [&](const std::uint8_t* at, std::size_t n) {
        return keep ? table->payloads.commit(at, n) : std::span<const std::uint8_t>();
    };

    // Record 1201: room for the sidebearing move in front and every point. A move followed
    // by another move is dropped; the points left are stored on the way.
    std::uint8_t* const pointRoom = room(5 + static_cast<std::size_t>(count) * 5);
    std::uint8_t* const at = connections ? KeepPoints<false>(pts.data(), count, top, pointRoom + 5)
                                         : KeepPoints<true>(pts.data(), count, top, pointRoom + 5);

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

    // The sidebearing point on the baseline opens an outline that does not begin with a move
    // (the type of the first point kept is the fifth byte of its bytes).
    const bool extraMove = at != pointRoom + 5 && pointRoom[5 + 4] != pt::Move;
    if (extraMove) PutPoint(pointRoom, OutlinePoint{cs.SidebearingX, top, pt::Move});
    const std::uint8_t* const written = extraMove ? pointRoom : pointRoom + 5;
    const auto pointBytes = static_cast<std::size_t>(at - written);
    w.WriteRecordHeader(tag::Points, static_cast<std::uint32_t>(pointBytes));
    w.WriteData(written, static_cast<std::uint16_t>(pointBytes));
    {
        const std::span<const std::uint8_t> all = kept(pointRoom, static_cast<std::size_t>(at - pointRoom));
        if (entry) {
            entry->points = all.empty() ? all : all.subspan(5);
            entry->addedMove = extraMove;
        }
    }

    const bool drop = job.policy.hints == HintMode::Drop;
    if (drop) {
        if (entry) {
            entry->hhints = {};
            entry->vhints = {};
        }
    } else {
        // The map is finished on the way out; the job's own map is left as the glyph built it,
        // like its hint arrays (its words past the count are not read).
        const int builtCount = job.font.hintMapCount;
        const int builtWords = std::clamp(builtCount, 0, kHintMapWords);
        std::array<std::uint16_t, kHintMapWords> builtMap;
        std::copy_n(job.font.hintMap.begin(), builtWords, builtMap.begin());
        // A composite's map comes from its components' written maps, already in output point
        // numbers: finishing it again would move every number once more.
        if (!cs.glyphIsComposite) CompleteHintMap(builder.context(), static_cast<std::uint16_t>(count), slot);
        // Set starts name points of record 1201, which the added move opens.
        if (extraMove) ShiftSetStarts(job.font, 1);
        const bool hasReplacements = entry && !entry->hintReplacements.empty();
        const bool pastedHintSubr = job.policy.pasteSubrs && cs.hintSubrPasted;
        const int words = std::clamp(job.font.hintMapCount, 0, kHintMapWords);
        if (words > 0 && (hasReplacements || pastedHintSubr || cs.glyphIsComposite)) {
            std::uint8_t* const map = room(static_cast<std::size_t>(words) * 2);
            std::uint8_t* m = map;
            for (int i = 0; i < words; ++i, m += 2) PutU16(m, job.font.hintMap[static_cast<std::size_t>(i)]);
            w.WriteRecordHeader(tag::HintMap, static_cast<std::uint32_t>(words) * 2);
            w.WriteData(map, static_cast<std::uint16_t>(words * 2));
            const std::span<const std::uint8_t> k = kept(map, static_cast<std::size_t>(words) * 2);
            if (entry) entry->hintMap = k;
        }
        std::copy_n(builtMap.begin(), builtWords, job.font.hintMap.begin());
        job.font.hintMapCount = builtCount;
        const int hn = std::clamp(scratch.hhintCount, 0, kMaxHints);
        const int vn = std::clamp(scratch.vhintCount, 0, kMaxHints);
        if (hn > 0 || vn > 0) {
            if (entry) entry->hhints = {};
            if (hn > 0) {
                std::uint8_t* const hb = room(static_cast<std::size_t>(hn) * 4);
                std::uint8_t* q = hb;
                for (int i = 1; i <= hn; ++i, q += 4) {
                    const Hint& h = scratch.hhints[static_cast<std::size_t>(i)];
                    PutU16(q, static_cast<std::uint16_t>(I16(top - topOffset - h.pos - h.width)));
                    PutU16(q + 2, static_cast<std::uint16_t>(h.width));
                }
                w.WriteRecordHeader(tag::HHints, static_cast<std::uint32_t>(hn) * 4);
                w.WriteData(hb, static_cast<std::uint16_t>(hn * 4));
                const std::span<const std::uint8_t> k = kept(hb, static_cast<std::size_t>(hn) * 4);
                if (entry) entry->hhints = k;
            }
            if (entry) entry->vhints = {};
            if (vn > 0) {
                std::uint8_t* const vb = room(static_cast<std::size_t>(vn) * 4);
                std::uint8_t* q = vb;
                for (int i = 1; i <= vn; ++i, q += 4) {
                    const Hint& h = scratch.vhints[static_cast<std::size_t>(i)];
                    PutU16(q, static_cast<std::uint16_t>(I16(h.pos + cs.SidebearingX - left)));
                    PutU16(q + 2, static_cast<std::uint16_t>(h.width));
                }
                w.WriteRecordHeader(tag::VHints, static_cast<std::uint32_t>(vn) * 4);
                w.WriteData(vb, static_cast<std::uint16_t>(vn * 4));
                const std::span<const std::uint8_t> k = kept(vb, static_cast<std::size_t>(vn) * 4);
                if (entry) entry->vhints = k;
            }
        }
    }
    w.WriteRecordHeader(tag::GlyphEnd, 0);
}

}  // namespace wxr
