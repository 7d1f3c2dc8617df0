// The outline builder of a subroutine converted on its own: points into the scratch's
// SubrPointBuffer, stored into the subroutine's SubrEntry (y negated) by Write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "model/job.h"
#include "model/outline.h"
#include "charstring/hint_recorder.h"
#include "charstring/outline_builder.h"
#include "charstring/subr_table.h"

namespace wxr {

class SubrOutlineBuilder final : public OutlineBuilder {
public:
    // subr: the number of the subroutine being converted (used in messages).
    SubrOutlineBuilder(CharstringContext& context, std::int16_t subr);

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
    std::int16_t subr_;
    HintRecorder hints_;
};

// InterpretCharstring with the subroutine builder's own type: the run calls it directly
// (builder_runs.cpp).
bool InterpretSubr(CharstringContext& context, SubrOutlineBuilder& builder, std::span<const std::uint8_t> bytes);

// In the header, so that the run of a subroutine takes a point without a call.
inline void SubrOutlineBuilder::AddPoint(std::int16_t x, std::int16_t y, std::uint8_t type) {
    BuilderData& data = d;
    const std::size_t n = static_cast<std::size_t>(data.pointCount) + 1;
    std::vector<OutlinePoint>& points = ctx_.scratch->subrPoints;
    OutlinePoint* const at = points.data();
    // The list full, or no room for the point yet: both out of line.
    if (n > static_cast<std::size_t>(kMaxPoints) || !WithinList(points, n)) [[unlikely]] {
        AddPointAfterCheck(x, y, type);
        return;
    }
    data.pointCount = static_cast<std::uint16_t>(n);
    at[n] = OutlinePoint{x, y, type};
    if (type == pt::Call) return;
    data.lastX = x;
    data.lastY = y;
    Widen(x, y);
}

// SubrCallList: positions are numbered from 1; position p is font.subrCalls[p - 1] and
// font.subrCallCount positions are in use (at most 10240). A call that finds the list
// full is not recorded. Returns whether it was stored; the builder's first call and
// call count follow the stored calls only.
bool AppendSubrCall(FontTables& font, BuilderData& d, std::int16_t subr);
// The subroutine stored at position p (1-based), or -1 outside the list.
inline std::int32_t SubrCallAt(const FontTables& font, std::size_t p) {
    if (p < 1 || p > font.subrCallCount || p > font.subrCalls.size()) return -1;
    return static_cast<std::int16_t>(font.subrCalls[p - 1]);
}

}  // namespace wxr
