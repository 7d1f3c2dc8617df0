// The outline builder of a glyph: points into the scratch's PointBuffer, hints into the
// scratch's hint arrays and the font's HintMap, subroutine calls as call markers, seac as a
// record for its site.
#pragma once

#include <cstdint>
#include <span>

#include "charstring/glyph_site.h"
#include "charstring/hint_recorder.h"
#include "charstring/outline_builder.h"
#include "model/glyph_table.h"
#include "model/job.h"

namespace wxr {

class CharOutlineBuilder final : public OutlineBuilder {
public:
    // index: the glyph's number among the CharStrings entries; the site looks up its slot
    // and writes it.
    CharOutlineBuilder(CharstringContext& context, GlyphSite& site, std::int16_t index);
    // The next glyph (CharStrings entry index, its name in the scratch) with this builder:
    // it starts as a builder made for it would. One builder serves a font's glyphs.
    void Start(std::int16_t index);

    void Seac(std::int16_t asb, std::int16_t adx, std::int16_t ady, std::int16_t bchar,
              std::int16_t achar, std::int16_t index) override;
    void AddPoint(std::int16_t x, std::int16_t y, std::uint8_t type) override;
    void AddHint(std::int16_t pos, std::int16_t width, HintKind kind) override;
    void HintReplace(std::int16_t index, std::int16_t subr) override;
    void Write(std::int16_t index) override;
    Pen Callsubr(std::int16_t index, std::int16_t subr, Pen pen) override;

private:
    // The hints a call of subroutine subr brings.
    void AddSubrHints(std::int16_t index, std::int16_t subr);
    // AddPoint where the list is full or has no room for the point yet.
    [[gnu::noinline]] void AddPointAfterCheck(std::int16_t x, std::int16_t y, std::uint8_t type);
    // The point list is full: the glyph fails.
    [[gnu::cold, gnu::noinline]] void TooManyPoints();
    // The GlyphTable entry of the glyph, or nullptr; its slot is looked up once, when the
    // builder is made (the name and its slot stay while the glyph is converted).
    GlyphEntry* Entry();
    GlyphSite& site_;
    CharstringScratch& scratch_;
    HintRecorder hints_;
    int slot_ = -1;
    // A replacement through the empty subroutine 3 with subroutines kept: a node of the
    // glyph's replacement list whose set gathers the stems stated after it.
    void OpenInlineSet();
};

// InterpretCharstring with the glyph builder's own type: the run calls it directly
// (builder_runs.cpp).
bool InterpretGlyph(CharstringContext& context, CharOutlineBuilder& builder, std::span<const std::uint8_t> bytes);

// In the header, so that the run of a glyph hands a stem to the recorder with one call.
inline void CharOutlineBuilder::AddHint(std::int16_t pos, std::int16_t width, HintKind kind) {
    d.flags |= hints_.GlyphStem(Hint{pos, width}, kind == HintKind::Horizontal);
}

// In the header, so that the interpreter's run of a glyph takes a point without a call.
inline void CharOutlineBuilder::AddPoint(std::int16_t x, std::int16_t y, std::uint8_t type) {
    BuilderData& data = d;
    const std::size_t n = static_cast<std::size_t>(data.pointCount) + 1;
    std::vector<OutlinePoint>& points = scratch_.points;
    OutlinePoint* const at = points.data();
    // The list full, or no room for the point yet: both out of line, so that the common
    // case keeps no registers.
    if (n > static_cast<std::size_t>(kMaxPoints) || !WithinList(points, n)) [[unlikely]] {
        AddPointAfterCheck(x, y, type);
        return;
    }
    data.pointCount = static_cast<std::uint16_t>(n);
    if (type == pt::Call) {
        at[n] = OutlinePoint{x, 0, type};
        return;
    }
    at[n] = OutlinePoint{x, y, type};
    Widen(x, y);
}

}  // namespace wxr
