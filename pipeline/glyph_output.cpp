// The glyph builder's Write: the glyph's slot and the empty-glyph rule, then the outline
// finished (charstring/finished_glyph.h), kept in the glyph's GlyphTable entry for the
// composites, and written (exchange/glyph_records.h).
#include "pipeline/glyph_output.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "charstring/charstring_scratch.h"
#include "charstring/hints.h"
#include "charstring/outline_builder.h"
#include "exchange/exchange_writer.h"
#include "pipeline/job_writer.h"
#include "exchange/glyph_records.h"
#include "model/glyph_slots.h"
#include "pipeline/import_job.h"

namespace wxr {

SubrOutlines SubrOutlinesOf(const ImportJob& job, bool glyphRun) {
    SubrOutlines s;
    s.table = &job.font.subrs;
    s.subrsCount = job.program.subrsCount;
    s.outputCount = job.tables.outputSubrCount;
    s.entriesRead = job.program.subrCounter;
    if (glyphRun) {
        s.byOutput = &job.font.subrByOutput;
        s.keptBoxes = &job.font.subrBoxes;
    }
    return s;
}

FinishRules FinishRulesOf(const ImportJob& job) {
    FinishRules r;
    r.connections = job.policy.connections;
    const FontHeader* h = job.setup.header;
    r.referenceHeight = h ? ReferenceHeight(*h) : std::int16_t{700};
    r.emptyTop = h ? static_cast<std::int16_t>(h->FontBBox[3] - h->FontBBox[1]) : std::int16_t{0};
    return r;
}

namespace {

// The entry's numbers of a finished glyph.
void KeepNumbers(GlyphEntry& e, const FinishedGlyph& f, std::int16_t sidebearing) {
    e.width = f.advance;
    e.advance = f.advance;
    e.height = static_cast<std::int16_t>(f.ymax - f.ymin);
    e.top = f.top;
    e.xmin = f.xmin;
    e.ymin = f.ymin;
    e.xmax = f.xmax;
    e.ymax = f.ymax;
    e.sidebearing = sidebearing;
    e.leftValue = f.left;
    e.topOffset = f.topOffset;
    e.written = true;
}

}  // namespace

void WriteGlyph(ImportJob& job, OutlineBuilder& builder, std::int16_t /*index*/, int startSlot) {
    BuilderData& d = builder.d;
    CharstringScratch& scratch = *builder.Context().scratch;
    InterpreterState& cs = scratch.cs;
    if (!job.tables.glyphNames) return;

    // The lookup name carries its closing zero byte, as the stored names of encoded glyphs do.
    // A name of full length has no room for it here; the builder looked it up with one, so
    // its slot stays the glyph's.
    if (cs.glyphName.len == 0 || cs.glyphName.data[cs.glyphName.len - 1] != '\0') cs.glyphName.push('\0');
    const int slot = startSlot != kSlotToLookUp
                         ? startSlot
                         : LookupGlyphSlot(*job.tables.glyphNames, job.outcome.maxGlyphs, cs.glyphName.view());
    if (slot < 0 || slot >= static_cast<int>(job.tables.glyphNames->size())) {
        // Every slot is taken: the glyph is left out, and the user is told at the end.
        if (slot < 0 && !cs.glyphIsComposite && CountsAsLeftOut(cs.glyphName.view())) ++job.outcome.glyphsLeftOut;
        return;
    }
    GlyphEntry* entry = job.font.hasGlyphEntry(slot) ? &(*job.font.glyphs)[static_cast<std::size_t>(slot)] : nullptr;
    ExchangeWriter& w = JobWriter(job);
    const FinishRules rules = FinishRulesOf(job);
    const std::string_view storedName = std::as_const(*job.tables.glyphNames)[static_cast<std::size_t>(slot)].view();

    std::vector<OutlinePoint>& buffer = scratch.points;
    const int count = DrawnPointCount(buffer, d.pointCount);
    if (count == 0) {
        if (job.policy.skipEmptyChars && slot != 32) {
            job.tables.glyphNames->clear(static_cast<std::size_t>(slot));
            return;
        }
        if (d.width == 0) return;
        if (entry) entry->written = true;
        ++job.outcome.glyphsWritten;
        WriteGlyphRecords(w, slot, storedName, 0, EmptyGlyph(d.width, rules));
        return;
    }

    // The payloads are built where they are kept: in the font's store when the glyph has an
    // entry and composites are pasted (which copy their components' records), else in room
    // that serves every glyph until it is written.
    const bool drop = job.policy.hints == HintMode::Drop;
    const int hn = drop ? 0 : std::clamp(scratch.hhintCount, 0, kMaxHints);
    const int vn = drop ? 0 : std::clamp(scratch.vhintCount, 0, kMaxHints);
    GlyphTable* const table = job.font.glyphs.get();
    const bool keep = entry && job.policy.pasteComposites;
    const std::size_t pointRoom = PointRoom(static_cast<std::size_t>(count));
    const std::size_t hintRoom = HintRoom(kHintMapWords, static_cast<std::size_t>(hn), static_cast<std::size_t>(vn));
    std::vector<std::uint8_t> local;
    std::uint8_t* shared = nullptr;
    if (!keep) {
        if (table) {
            shared = table->payloads.scratch(pointRoom + hintRoom);
        } else {
            local.resize(pointRoom + hintRoom);
            shared = local.data();
        }
    }

    BuiltGlyph built;
    built.points = std::span<OutlinePoint>(buffer).first(static_cast<std::size_t>(count) + 1);
    built.width = d.width;
    built.flags = d.flags;
    built.sidebearing = cs.sidebearingX;
    built.composite = cs.glyphIsComposite;
    built.box = Box{d.xmin, d.ymin, d.xmax, d.ymax};
    std::uint8_t* const points = keep ? table->payloads.reserve(pointRoom) : shared;
    FinishedGlyph f = FinishOutline(built, SubrOutlinesOf(job, cs.glyphMode), rules, {points, pointRoom});
    if (entry) {
        KeepNumbers(*entry, f, cs.sidebearingX);
        entry->addedMove = f.addedMove;
        entry->points = {};
        if (keep) {
            const std::size_t used = static_cast<std::size_t>(f.points.data() + f.points.size() - points);
            entry->points = table->payloads.commit(points, used).subspan(5);
        }
    }

    if (drop) {
        if (entry) {
            entry->hhints = {};
            entry->vhints = {};
        }
    } else {
        // The map is finished in a copy of its own: the job's map stays as the glyph built it,
        // like its hint arrays. A composite's map comes from its components' written maps,
        // already in output point numbers: finishing it again would move every number once more.
        HintMapWords map;
        map.count = std::clamp(job.font.hintMapCount, 0, kHintMapWords);
        std::copy_n(job.font.hintMap.begin(), map.count, map.words.begin());
        if (!cs.glyphIsComposite) CompleteHintMap(builder.Context(), static_cast<std::uint16_t>(count), slot, map);
        const bool hasReplacements = entry && !entry->hintReplacements.empty();
        const bool pastedHintSubr = job.policy.pasteSubrs && cs.hintSubrPasted;
        const bool writeMap = map.count > 0 && (hasReplacements || pastedHintSubr || cs.glyphIsComposite);
        const std::span<std::uint16_t> words = writeMap ? map.used() : std::span<std::uint16_t>();
        const std::span<const Hint> hh(scratch.hhints.data() + 1, static_cast<std::size_t>(hn));
        const std::span<const Hint> vh(scratch.vhints.data() + 1, static_cast<std::size_t>(vn));
        const std::size_t room = HintRoom(words.size(), hh.size(), vh.size());
        std::uint8_t* const hints = keep ? table->payloads.reserve(room) : shared + pointRoom;
        FinishHints(f, words, hh, vh, cs.sidebearingX, {hints, room});
        if (keep) table->payloads.commit(hints, room);
        if (entry) {
            if (writeMap) entry->hintMap = keep ? f.hintMap : std::span<const std::uint8_t>();
            if (hn > 0 || vn > 0) {
                entry->hhints = keep ? f.hhints : std::span<const std::uint8_t>();
                entry->vhints = keep ? f.vhints : std::span<const std::uint8_t>();
            }
        }
    }
    ++job.outcome.glyphsWritten;
    WriteGlyphRecords(w, slot, storedName, job.tables.ugl2psIndex.find(job.tables.ugl2ps, storedName), f);
}

}  // namespace wxr
