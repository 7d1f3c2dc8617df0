// The operations of an outline builder, called by the interpreter; the glyph builder and
// the subroutine builder implement them.
// Points go to the PointBuffer (glyphs) or SubrPointBuffer (subroutines) of the context's scratch,
// numbered from 1; the builder keeps the counts, the box, the width and the flags.
// The pen (the current point) is the interpreter's: a builder is told where it stands
// and, for a subroutine call, answers where the call leaves it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "charstring/charstring_context.h"

namespace wxr {

enum class HintKind : std::int16_t { Horizontal = -3, Vertical = -2 };

// The current point of a charstring run.
struct Pen {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

struct BuilderData {
    std::int16_t width = 0;
    std::uint16_t flags = 0;
    std::uint16_t firstCall = 0;
    std::uint16_t callCount = 0;
    std::uint16_t pointCount = 0;
    std::int16_t xmin = 32000, ymin = 32000, xmax = -32000, ymax = -32000;
    std::int16_t lastX = 0, lastY = 0;          // subroutine builder: latest point
};

class OutlineBuilder {
public:
    // index: the glyph's number in the CharStrings or the subroutine's number, for the
    // interpreter's messages and the builder's calls.
    OutlineBuilder(CharstringContext& context, std::int16_t index) : d(own_), ctx_(context), index_(index) {}
    virtual ~OutlineBuilder() = default;
    OutlineBuilder(const OutlineBuilder&) = delete;
    OutlineBuilder& operator=(const OutlineBuilder&) = delete;

    virtual void Seac(std::int16_t asb, std::int16_t adx, std::int16_t ady, std::int16_t bchar,
                      std::int16_t achar, std::int16_t index) = 0;
    virtual void AddPoint(std::int16_t x, std::int16_t y, std::uint8_t type) = 0;
    virtual void AddHint(std::int16_t pos, std::int16_t width, HintKind kind) = 0;
    virtual void HintReplace(std::int16_t index, std::int16_t subr) = 0;
    virtual void Closepath() {}   // an outline is closed by its next move: nothing to record
    virtual void Write(std::int16_t index) = 0;
    // A kept subroutine called with the pen at `pen`: returns where its outline leaves the pen.
    virtual Pen Callsubr(std::int16_t index, std::int16_t subr, Pen pen) = 0;

    std::uint16_t PointCount() const { return d.pointCount; }
    // A hint replacement inside a glyph run with subroutines pasted: the HintMap gets the
    // pair (0, point count) that starts the new set.
    void MarkHintSetStart();
    std::int16_t Index() const { return index_; }
    CharstringContext& Context() const { return ctx_; }

protected:
    // A builder kept for the next charstring starts it afresh: new data, the new index.
    void Restart(std::int16_t index) {
        own_ = BuilderData{};
        index_ = index;
    }
    // Widens the builder's box to take in (x, y).
    void Widen(std::int16_t x, std::int16_t y);

private:
    BuilderData own_;

public:
    // The builder's data; a builder that wraps another shares the wrapped one's.
    BuilderData& d;

protected:
    // For a builder that wraps `inner`: both work on one BuilderData.
    explicit OutlineBuilder(OutlineBuilder& inner) : d(inner.d), ctx_(inner.ctx_), index_(inner.index_) {}
    CharstringContext& ctx_;

private:
    std::int16_t index_ = 0;
};

// Entry n lies within v. Measured in bytes: no division by the entry size on the way.
template <typename T>
inline bool WithinList(const std::vector<T>& v, std::size_t n) {
    const auto bytes = reinterpret_cast<std::uintptr_t>(std::to_address(v.end())) - reinterpret_cast<std::uintptr_t>(v.data());
    return n * sizeof(T) < bytes;
}

// The box moves at the first points of an outline and seldom after: a side is written only
// when the point passes it.
inline void OutlineBuilder::Widen(std::int16_t x, std::int16_t y) {
    if (x < d.xmin) d.xmin = x;
    if (y < d.ymin) d.ymin = y;
    if (x > d.xmax) d.xmax = x;
    if (y > d.ymax) d.ymax = y;
}

}  // namespace wxr
