// Composite characters: the glyphs that ended in seac, written after the last glyph
// program while the glyph group is still open, as two component references or, with
// PasteComposites, as one outline assembled from the components' written data (kept in
// their GlyphTable entries as it was written).
//
// A base glyph without hints: its components are treated by their role. The accent always
// gets the accent's placement of its hints (ady, and adx - asb) and its hint map is merged
// after the base's, its point numbers moved past the base's points, whether or not the base
// brought hints of its own. (Choosing the formulas by "no hints present yet" would place the
// accent's stems as if the accent stood at the origin.)
#include "pipeline/composites.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "charstring/char_builder.h"
#include "charstring/charstring_scratch.h"
#include "charstring/geometry.h"
#include "charstring/hints.h"
#include "exchange/exchange_writer.h"
#include "pipeline/job_writer.h"
#include "exchange/glyph_records.h"
#include "exchange/tags.h"
#include "model/glyph_slots.h"
#include "pipeline/import_job.h"
#include "model/le_bytes.h"
#include "pipeline/charstring_site.h"
#include "pipeline/glyph_output.h"
#include "resources/strings.h"
#include "model/progress_sink.h"

namespace wxr {

namespace {

constexpr std::uint16_t kFirstSet = 0xF000;
constexpr std::uint16_t kHHint = 0x1000;
constexpr std::uint16_t kVHint = 0x1100;

std::int16_t I16(int v) { return static_cast<std::int16_t>(v); }

bool ValidSlot(const ImportJob& job, int slot) { return job.font.hasGlyphEntry(slot); }


int FirstEqual(const std::array<Hint, kMaxHints + 1>& arr, int count, const Hint& h) {
    for (int i = 1; i <= count; ++i)
        if (arr[static_cast<std::size_t>(i)] == h) return i;
    return 1;
}

void AppendPair(ImportJob& job, std::uint16_t a, std::uint16_t b) {
    if (job.font.hintMapCount + 2 > kHintMapWords) return;
    job.font.hintMap[static_cast<std::size_t>(job.font.hintMapCount)] = a;
    job.font.hintMap[static_cast<std::size_t>(job.font.hintMapCount) + 1] = b;
    job.font.hintMapCount += 2;
}

}  // namespace

void CopyComponentPoints(ImportJob& job, OutlineBuilder& builder, int g, int start, const Placement& at) {
    if (!ValidSlot(job, g) || start < 1) return;
    CharstringScratch& scratch = *builder.Context().scratch;
    const GlyphEntry& ge = (*job.font.glyphs)[static_cast<std::size_t>(g)];
    const std::span<const std::uint8_t> bytes = ge.points;
    int n = static_cast<int>(bytes.size() / 5);
    n = std::clamp(n, 0, kMaxPoints - (start - 1));
    if (scratch.points.size() < static_cast<std::size_t>(start + n) + 1) scratch.points.resize(static_cast<std::size_t>(start + n) + 205);
    for (int i = 0; i < n; ++i) {
        OutlinePoint p = PointFromBytes(&bytes[static_cast<std::size_t>(i) * 5]);
        if (!IsCallMarker(p.type)) {
            if (start == 1) {
                p.y = I16(ge.top - p.y);
            } else {
                p.y = I16(ge.top - p.y + at.ady);
                p.x = I16(p.x + at.adx - at.asb + at.sidebearing);
            }
        }
        scratch.points[static_cast<std::size_t>(start + i)] = p;
    }
    builder.d.pointCount = static_cast<std::uint16_t>(builder.d.pointCount + n);
    builder.d.flags = 1;
    if (start == 1) {
        builder.d.ymin = I16(ge.top - ge.height);
        builder.d.ymax = ge.top;
    }
}

void CopyComponentHints(ImportJob& job, CharstringScratch& scratch, int g, int a, bool accent, const Placement& at) {
    if (!ValidSlot(job, g)) return;
    const GlyphEntry& ge = (*job.font.glyphs)[static_cast<std::size_t>(g)];

    // Horizontal hints, back from the frame of record 1205.
    const int f = scratch.hhintCount + 1;
    const int hn = std::clamp<int>(static_cast<int>(ge.hhints.size() / 4), 0, kMaxHints - scratch.hhintCount);
    std::span<const std::uint8_t> bytes = ge.hhints;
    for (int i = 0; i < hn; ++i) {
        const std::int16_t p = static_cast<std::int16_t>(U16FromBytes(&bytes[static_cast<std::size_t>(i) * 4]));
        const std::int16_t w = static_cast<std::int16_t>(U16FromBytes(&bytes[static_cast<std::size_t>(i) * 4 + 2]));
        const int base = accent ? ge.top + at.ady : ge.top;
        scratch.hhints[static_cast<std::size_t>(scratch.hhintCount + 1 + i)] = Hint{I16(base - ge.topOffset - w - p), w};
    }
    scratch.hhintCount += hn;

    // Vertical hints, back from the frame of record 1206.
    const int e = scratch.vhintCount + 1;
    const int vn = std::clamp<int>(static_cast<int>(ge.vhints.size() / 4), 0, kMaxHints - scratch.vhintCount);
    bytes = ge.vhints;
    for (int i = 0; i < vn; ++i) {
        const std::int16_t p = static_cast<std::int16_t>(U16FromBytes(&bytes[static_cast<std::size_t>(i) * 4]));
        const std::int16_t w = static_cast<std::int16_t>(U16FromBytes(&bytes[static_cast<std::size_t>(i) * 4 + 2]));
        const int pos = accent ? p + at.adx - at.asb + ge.leftValue : p + ge.leftValue - at.sidebearing;
        scratch.vhints[static_cast<std::size_t>(scratch.vhintCount + 1 + i)] = Hint{I16(pos), w};
    }
    scratch.vhintCount += vn;

    auto newPairs = [&] {
        for (int i = 0; i < vn; ++i)
            AppendPair(job, kVHint, static_cast<std::uint16_t>(FirstEqual(scratch.vhints, scratch.vhintCount, scratch.vhints[static_cast<std::size_t>(e + i)])));
        for (int i = 0; i < hn; ++i)
            AppendPair(job, kHHint, static_cast<std::uint16_t>(FirstEqual(scratch.hhints, scratch.hhintCount, scratch.hhints[static_cast<std::size_t>(f + i)])));
    };

    int mapWords = static_cast<int>(ge.hintMap.size() / 2);
    bytes = ge.hintMap;
    if (!accent) {
        // The first component: its map becomes the composite's.
        if (mapWords > 0) {
            mapWords = std::min(mapWords, kHintMapWords);
            for (int i = 0; i < mapWords; ++i)
                job.font.hintMap[static_cast<std::size_t>(i)] = U16FromBytes(&bytes[static_cast<std::size_t>(i) * 2]);
            job.font.hintMapCount = mapWords;
            // The written numbers count the sidebearing move the base's record opens with;
            // the composite's points begin with the base's own first point.
            if (ge.addedMove) ShiftSetStarts(std::span(job.font.hintMap.data(), static_cast<std::size_t>(mapWords)), -1);
        } else {
            job.font.hintMapCount = 0;
            AppendPair(job, 0, kFirstSet);
            newPairs();
            AppendPair(job, 0, 1);
            newPairs();
        }
        return;
    }

    // The accent: its map follows the base's, numbers moved past what is there.
    if (mapWords > 0) {
        const int s0 = job.font.hintMapCount;
        int m = std::min(mapWords, kHintMapWords - s0);
        m -= m % 2;
        if (m <= 0) return;
        std::vector<std::uint16_t> part(static_cast<std::size_t>(m));
        for (int i = 0; i < m; ++i) part[static_cast<std::size_t>(i)] = U16FromBytes(&bytes[static_cast<std::size_t>(i) * 2]);
        if (part.size() >= 2 && part[0] == 0 && part[1] == kFirstSet) {
            std::size_t j = 2;
            while (j + 1 < part.size() && part[j] != 0) j += 2;
            if (j + 1 < part.size() && part[j] == 0 && part[j + 1] == 1)
                part.erase(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(j));
        }
        if (part.size() >= 2) part[1] = 1;
        for (std::size_t i = 0; i + 1 < part.size(); i += 2) {
            std::uint16_t& v = part[i + 1];
            if (part[i] == 0)
                v = static_cast<std::uint16_t>(v + a - 1);
            else if (part[i] == kHHint)
                v = static_cast<std::uint16_t>(v + f - 1);
            else if (part[i] == kVHint)
                v = static_cast<std::uint16_t>(v + e - 1);
        }
        for (std::size_t i = 0; i < part.size(); ++i) job.font.hintMap[static_cast<std::size_t>(s0) + i] = part[i];
        job.font.hintMapCount = s0 + static_cast<int>(part.size());
    } else if (hn > 0 || vn > 0) {
        AppendPair(job, 0, static_cast<std::uint16_t>(a));
        newPairs();
    }
    // An accent without hints starts no set of its own: the base's stems go on over it.
}

namespace {

void WriteReferenceComposite(ImportJob& job, const SeacRecord& r, int accentSlot) {
    const int slot = r.slot;
    const GlyphEntry& ge = (*job.font.glyphs)[static_cast<std::size_t>(slot)];
    const GlyphName& name = std::as_const(*job.tables.glyphNames)[static_cast<std::size_t>(slot)];
    CompositeReference c;
    c.advance = ge.advance;
    c.baseLeft = ValidSlot(job, r.baseCode) ? (*job.font.glyphs)[static_cast<std::size_t>(r.baseCode)].xmin : std::int16_t{0};
    c.base = static_cast<std::uint16_t>(r.baseCode);
    c.accent = static_cast<std::uint16_t>(accentSlot);
    // The accent is placed by the seac operands.
    c.dx = static_cast<float>(static_cast<std::int32_t>(ge.sidebearing) + r.adx - r.asb);
    c.dy = static_cast<float>(r.ady);
    ++job.outcome.glyphsWritten;
    WriteCompositeRecords(JobWriter(job), slot, name.view(), job.tables.ugl2psIndex.find(job.tables.ugl2ps, name.view()), c);
}

void WritePastedComposite(ImportJob& job, JobCharstringSite& site, const SeacRecord& r, int accentSlot) {
    // The composite's own entry is written over: its advance and sidebearing are read first.
    const std::int16_t advance = (*job.font.glyphs)[static_cast<std::size_t>(r.slot)].advance;
    const std::int16_t sidebearing = (*job.font.glyphs)[static_cast<std::size_t>(r.slot)].sidebearing;
    CharOutlineBuilder builder(site.context(), site, 0);
    CharstringScratch& scratch = *site.context().scratch;
    builder.d.width = advance;
    scratch.cs.sidebearingX = sidebearing;
    const Placement at{r.asb, r.adx, r.ady, sidebearing};

    builder.d.pointCount = 0;
    scratch.hhintCount = 0;
    scratch.vhintCount = 0;
    CopyComponentPoints(job, builder, r.baseCode, 1, at);
    CopyComponentHints(job, scratch, r.baseCode, builder.d.pointCount, false, at);

    const GlyphEntry& accent = (*job.font.glyphs)[static_cast<std::size_t>(accentSlot)];
    builder.AddPoint(I16(r.adx - r.asb + scratch.cs.sidebearingX), I16(accent.top + r.ady), pt::Move);
    CopyComponentHints(job, scratch, accentSlot, builder.d.pointCount, true, at);
    CopyComponentPoints(job, builder, accentSlot, builder.d.pointCount + 1, at);

    WholeGlyphName& name = scratch.cs.glyphName;
    if (name.len > 0 && name.data[name.len - 1] == '\0') name.data[--name.len] = '\0';

    scratch.cs.glyphIsComposite = true;
    const GlyphEntry& base = (*job.font.glyphs)[static_cast<std::size_t>(r.baseCode)];
    builder.d.xmax = base.xmax;
    builder.d.xmin = base.xmin;
    builder.d.ymin = base.ymin;
    builder.d.ymax = std::max<std::int16_t>(I16(accent.top + r.ady), base.top);
    builder.Write(r.slot);
}

}  // namespace

void ProcessComposites(ImportJob& job, JobCharstringSite& site) {
    CharstringScratch& scratch = *site.context().scratch;
    scratch.cs.glyphIsComposite = true;
    job.progress().setText(ProgressControl::StageLine, LoadString(str::ProcessingComposites, job.setup.language));
    if (job.program.standardEncodingLoaded && !job.tables.seacList.empty() && job.font.glyphs && job.tables.glyphNames) {
        const bool paste = job.policy.pasteComposites;
        long k = 0;
        // The list holds the newest composite at its back: the newest is written first.
        for (auto it = job.tables.seacList.rbegin(); it != job.tables.seacList.rend() && !job.failed(); ++it) {
            const SeacRecord& r = *it;
            job.progress().setNumber(ProgressControl::CharsCounter, ++k);
            if (ValidSlot(job, r.slot) && ValidSlot(job, r.baseCode)) {
                scratch.cs.glyphName.assign(job.tables.glyphNames->whole(static_cast<std::size_t>(r.slot)));
                const int accentSlot = LookupGlyphSlot(*job.tables.glyphNames, job.outcome.maxGlyphs,
                                                      StandardName(job.tables.standardEncoding.get(), r.accentCode));
                // Both components must be glyphs of the font that were written.
                const auto written = [&](int s) { return ValidSlot(job, s) && (*job.font.glyphs)[static_cast<std::size_t>(s)].written; };
                if (written(r.baseCode) && written(accentSlot)) {
                    if (paste)
                        WritePastedComposite(job, site, r, accentSlot);
                    else
                        WriteReferenceComposite(job, r, accentSlot);
                }
            }
            scratch.cs.glyphIsComposite = false;
        }
    }
    job.tables.seacList.clear();
    scratch.cs.glyphIsComposite = false;
}

}  // namespace wxr
