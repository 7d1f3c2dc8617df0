#include "charstring/geometry.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "model/job.h"
#include "charstring/walk_stack.h"

namespace wxr {

namespace {

std::int16_t Clamp16(long v) {
    return static_cast<std::int16_t>(std::clamp<long>(v, -32768, 32767));
}

constexpr Box kStartBox{3000, 3000, 0, 0};

[[gnu::always_inline]] inline void Widen(Box& b, int x, int y) {
    b.xmin = std::min(b.xmin, Clamp16(x));
    b.ymin = std::min(b.ymin, Clamp16(y));
    b.xmax = std::max(b.xmax, Clamp16(x));
    b.ymax = std::max(b.ymax, Clamp16(y));
}

[[gnu::always_inline]] inline void Merge(Box& b, const Box& o) {
    b.xmin = std::min(b.xmin, o.xmin);
    b.ymin = std::min(b.ymin, o.ymin);
    b.xmax = std::max(b.xmax, o.xmax);
    b.ymax = std::max(b.ymax, o.ymax);
}

// Widens b by the box of a called subroutine drawn from the pen (cx, cy).
void MergeCalled(Box& b, long cx, long cy, const Box& c) {
    Merge(b, Box{Clamp16(cx + c.xmin), Clamp16(cy + c.ymin), Clamp16(cx + c.xmax), Clamp16(cy + c.ymax)});
}

// Controls within the end points' range [lo, hi] keep the curve within it: no extreme to
// find. Where the last control is level with the end, the extreme found at the end can come
// out a rounding step beyond it, and the box takes that step: that case is measured.
inline bool WithinEnds(std::int32_t v1, std::int32_t v2, std::int32_t v3, std::int16_t lo, std::int16_t hi) {
    return v1 >= lo && v1 <= hi && v2 >= lo && v2 <= hi && v2 != v3;
}

// The roots of a*t^2 + b*t + c = 0 within [0, 1] (QuadraticRoots, inline for the curve boxes).
[[gnu::always_inline]] inline int RootsInUnit(float a, float b, float c, float& t1, float& t2) {
    int n = 0;
    t1 = t2 = 0;
    if (a != 0.0f) {
        const float p = -b / (2.0f * a);
        const float q = c / a;
        const double d = static_cast<double>(p) * static_cast<double>(p) - static_cast<double>(q);
        if (d > 0) {
            const double r = std::sqrt(d);
            t1 = static_cast<float>(p - r);
            t2 = static_cast<float>(p + r);
            n = 2;
        } else if (d == 0) {
            t1 = p;
            n = 1;
        }
    } else if (b != 0.0f) {
        t1 = -c / b;
        n = 1;
    }
    while (n > 0 && (t1 < 0.0f || t1 > 1.0f)) {
        t1 = t2;
        --n;
    }
    if (n == 2 && (t2 < 0.0f || t2 > 1.0f)) n = 1;
    return n;
}

// The range of one coordinate.
struct Span {
    std::int16_t lo, hi;
};

// One coordinate of CurveBox: widens s by the extremes of the curve v0..v3.
[[gnu::noinline]] Span CurveAxis(std::int32_t v0, std::int32_t v1, std::int32_t v2, std::int32_t v3, Span s) {
    const std::int32_t d0 = v1 - v0, d1 = v2 - v1, d2 = v3 - v2;
    const float a = static_cast<float>(d2 - 2 * d1 + d0);
    const float b = static_cast<float>(2 * (d1 - d0));
    const float c = static_cast<float>(d0);
    float t[2] = {0, 0};
    const int n = RootsInUnit(a, b, c, t[0], t[1]);
    const float f0 = static_cast<float>(v0), f1 = static_cast<float>(v1);
    const float f2 = static_cast<float>(v2), f3 = static_cast<float>(v3);
    for (int i = 0; i < n; ++i) {
        const float r = t[i];
        const float u = 1.0f - r;
        const float v = f0 * u * u * u + 3.0f * f1 * r * u * u + 3.0f * f2 * r * r * u + f3 * r * r * r;
        if (static_cast<float>(s.lo) > v)
            s.lo = Clamp16(static_cast<long>(std::floor(v)));
        else if (v > static_cast<float>(s.hi))
            s.hi = Clamp16(static_cast<long>(std::ceil(v)));
    }
    return s;
}

// One coordinate of the box of the curve v0 (start), v1, v2 (controls), v3 (end).
[[gnu::always_inline]] inline Span CurveSpan(std::int16_t v0, std::int16_t v1, std::int16_t v2, std::int16_t v3) {
    const Span s{std::min(v0, v3), std::max(v0, v3)};
    if (WithinEnds(v1, v2, v3, s.lo, s.hi)) [[likely]] return s;
    return CurveAxis(v0, v1, v2, v3, s);
}

// Walks stored subroutine outlines with a memo, so that shared callees are measured once and
// a subroutine met again on its own call path (a call cycle) adds no box: no endless walk. The
// path is kept on an explicit stack, so a chain of calls as long as the Subrs array takes no
// more of the program's stack than a short one. A subroutine whose calls reach no
// cycle has one box whatever the path it is reached on; with `known` (while glyphs are
// converted) such boxes are kept for the whole font program.
class SubrBoxes {
public:
    SubrBoxes(const SubrOutlines& subrs, SubrBoxIndex* known) : subrs_(subrs), table_(*subrs.table), known_(known) {}
    SubrBoxes(const SubrBoxes&) = delete;
    SubrBoxes& operator=(const SubrBoxes&) = delete;

    Box Get(int s) { return Measure(s).box; }

private:
    struct Measured {
        Box box;
        bool sameEverywhere;   // no call cycle reached: the box does not depend on the path
    };

    Measured Measure(int s) {
        const int size = static_cast<int>(table_.size());
        if (s < 0 || s >= size) return {kStartBox, true};
        if (known_ && known_->known[static_cast<std::size_t>(s)]) return {Kept(s), true};
        Memo& m = At(s);
        if (m.state == 2) return {m.box, m.sameEverywhere};
        if (m.state == 1) return {kStartBox, false};  // on the current call path
        m.state = 1;
        return Walk(s);
    }

    // A subroutine on the path of a measure.
    struct Frame {
        int subr;
        std::uint32_t i;    // the point being looked at
        std::uint32_t n;    // the points to look at
        int callee;         // the subroutine called at point i while it is measured
        int cx, cy;         // the pen
        Box box;
        bool same;          // no call cycle reached so far
    };

    static Frame Start(const SubrEntry& e, int s) {
        const std::size_t n = std::min<std::size_t>(e.pointCount, e.points.size());
        return Frame{s, 0, static_cast<std::uint32_t>(n), -1, 0, 0, kStartBox, true};
    }

    // Measures subroutine s (marked as being measured) and, callees first, the subroutines
    // it calls that are not measured yet. The subroutine being measured is in locals, its
    // callers on an explicit stack.
    [[gnu::noinline]] Measured Walk(int s) {
        const int size = static_cast<int>(table_.size());
        WalkStack<Frame, 16> path;
        const SubrEntry* e = &table_[static_cast<std::size_t>(s)];
        Frame f = Start(*e, s);
        for (;;) {
            bool descended = false;
            for (; f.i < f.n; ++f.i) {
                const OutlinePoint& p = e->points[f.i];
                if (IsDeletedPoint(p.type)) continue;
                if (IsCallMarker(p.type)) {
                    const int t = SubrByOutputNumber(subrs_, p.x);
                    if (t >= 0 && t < size) {
                        if (known_ && known_->known[static_cast<std::size_t>(t)]) {
                            MergeCalled(f.box, f.cx, f.cy, Kept(t));
                        } else if (Memo& m = At(t); m.state == 2) {
                            MergeCalled(f.box, f.cx, f.cy, m.box);
                            f.same = f.same && m.sameEverywhere;
                        } else if (m.state == 0) {   // the callee is measured first
                            m.state = 1;
                            f.callee = t;
                            path.push(f);
                            e = &table_[static_cast<std::size_t>(t)];
                            f = Start(*e, t);
                            descended = true;
                            break;
                        } else {
                            f.same = false;   // a call back onto the path adds nothing here
                        }
                        Advance(f, t);
                    }
                    continue;
                }
                f.cx = p.x;
                f.cy = -p.y;
                Widen(f.box, f.cx, f.cy);
            }
            if (descended) continue;
            Memo& m = At(f.subr);   // found again: the measures above may have moved the table
            m.state = 2;
            m.box = f.box;
            m.sameEverywhere = f.same;
            if (f.same && known_) {
                known_->boxes[static_cast<std::size_t>(f.subr)] = {f.box.xmin, f.box.ymin, f.box.xmax, f.box.ymax};
                known_->known[static_cast<std::size_t>(f.subr)] = 1;
            }
            if (path.empty()) return {f.box, f.same};
            // Back in the caller, at the point that calls the subroutine just measured.
            const Measured done{f.box, f.same};
            f = path.top();
            path.pop();
            e = &table_[static_cast<std::size_t>(f.subr)];
            MergeCalled(f.box, f.cx, f.cy, done.box);
            f.same = f.same && done.sameEverywhere;
            Advance(f, f.callee);
            ++f.i;
        }
    }

    // The pen moves by the advance of the called subroutine t.
    void Advance(Frame& f, int t) const {
        f.cx += table_[static_cast<std::size_t>(t)].dx;
        f.cy -= table_[static_cast<std::size_t>(t)].dy;
    }

    Box Kept(int s) const {
        const auto& k = known_->boxes[static_cast<std::size_t>(s)];
        return Box{k[0], k[1], k[2], k[3]};
    }

    // The memo holds only the subroutines a glyph reaches, by number (open addressing), so
    // that a glyph costs nothing for the subroutines it does not call; the first cells are
    // room of its own.
    struct Memo {
        int subr;                 // -1: a free cell
        std::uint8_t state;       // 0 not measured, 1 being measured, 2 done
        bool sameEverywhere;
        Box box;
    };
    static constexpr Memo kFreeCell{-1, 0, false, kStartBox};
    static constexpr std::size_t kInlineCells = 32;
    Memo& At(int s) {
        if (size_ == 0) {   // the first subroutine to measure: the room of its own is set up
            std::fill(std::begin(inline_), std::end(inline_), kFreeCell);
            cells_ = inline_;
            size_ = kInlineCells;
        }
        if (2 * (used_ + 1) > size_) Grow();
        const std::size_t mask = size_ - 1;
        std::size_t c = (static_cast<std::size_t>(s) * 0x9E3779B1u) & mask;
        while (cells_[c].subr != s) {
            if (cells_[c].subr < 0) {
                cells_[c].subr = s;
                ++used_;
                break;
            }
            c = (c + 1) & mask;
        }
        return cells_[c];
    }
    void Grow() {
        std::vector<Memo> bigger(2 * size_, kFreeCell);
        const std::size_t mask = bigger.size() - 1;
        for (std::size_t i = 0; i < size_; ++i) {
            const Memo& m = cells_[i];
            if (m.subr < 0) continue;
            std::size_t c = (static_cast<std::size_t>(m.subr) * 0x9E3779B1u) & mask;
            while (bigger[c].subr >= 0) c = (c + 1) & mask;
            bigger[c] = m;
        }
        heap_.swap(bigger);
        cells_ = heap_.data();
        size_ = heap_.size();
    }

    const SubrOutlines& subrs_;
    const std::vector<SubrEntry>& table_;
    SubrBoxIndex* known_;
    Memo inline_[kInlineCells];   // set up when first used
    std::vector<Memo> heap_;
    Memo* cells_ = nullptr;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
};

// The font's kept subroutine boxes for its present SubrTable, made anew when the table or its
// output numbering is another.
SubrBoxIndex& KeptSubrBoxes(const SubrOutlines& subrs) {
    SubrBoxIndex& x = *subrs.keptBoxes;
    const std::vector<SubrEntry>& table = *subrs.table;
    const int last = std::min<int>(subrs.subrsCount, static_cast<int>(table.size()) - 1);
    if (x.subrs != table.data() || x.size != table.size() || x.last != last ||
        x.outputs != subrs.outputCount || x.entriesRead != subrs.entriesRead) {
        x.subrs = table.data();
        x.size = table.size();
        x.last = last;
        x.outputs = subrs.outputCount;
        x.entriesRead = subrs.entriesRead;
        x.boxes.assign(x.size, {});
        x.known.assign(x.size, 0);
    }
    return x;
}

}  // namespace

int QuadraticRoots(float a, float b, float c, float& t1, float& t2) { return RootsInUnit(a, b, c, t1, t2); }

Box CurveBox(CurvePoint p0, CurvePoint p1, CurvePoint p2, CurvePoint p3) {
    const Span x = CurveSpan(p0.x, p1.x, p2.x, p3.x);
    const Span y = CurveSpan(p0.y, p1.y, p2.y, p3.y);
    return Box{x.lo, y.lo, x.hi, y.hi};
}

int SubrByOutputNumber(const SubrOutlines& subrs, int n) {
    if (!subrs.table) return 0;
    const std::vector<SubrEntry>& table = *subrs.table;
    const int last = std::min<int>(subrs.subrsCount, static_cast<int>(table.size()) - 1);
    // While glyphs are converted the numbering stands: the first subroutine of each output
    // number is looked up in an index made once.
    if (subrs.byOutput) {
        SubrOutputIndex& x = *subrs.byOutput;
        if (x.subrs != table.data() || x.size != table.size() || x.last != last || x.outputs != subrs.outputCount) {
            x.subrs = table.data();
            x.size = table.size();
            x.last = last;
            x.outputs = subrs.outputCount;
            int top = subrs.outputCount;
            for (int s = 1; s <= last; ++s) top = std::max<int>(top, table[static_cast<std::size_t>(s)].outputNumber);
            x.first.assign(static_cast<std::size_t>(top) + 1, 0);
            for (int s = last; s >= 1; --s) {
                const int k = table[static_cast<std::size_t>(s)].outputNumber;
                if (k >= 0) x.first[static_cast<std::size_t>(k)] = s;
            }
        }
        return n >= 0 && n < static_cast<int>(x.first.size()) ? x.first[static_cast<std::size_t>(n)] : 0;
    }
    for (int s = 1; s <= last; ++s)
        if (table[static_cast<std::size_t>(s)].outputNumber == n) return s;
    return 0;
}

Box SubrBox(const SubrOutlines& subrs, int s) {
    if (!subrs.table) return kStartBox;
    SubrBoxes boxes(subrs, nullptr);
    return boxes.Get(s);
}

namespace {

struct Pen32 {
    int x, y;
};

// A call marker of a glyph naming output number n, drawn from pen: widens b by the kept
// subroutine's box there and returns where it leaves the pen. The subroutine boxes are
// measured on demand, through `subrs`.
[[gnu::noinline]] Pen32 AddCalled(const SubrOutlines& outlines, std::optional<SubrBoxes>& subrs, int n, Pen32 pen, Box& b) {
    if (!outlines.table) {   // no subroutines: the marker adds the empty box at the pen
        MergeCalled(b, pen.x, pen.y, kStartBox);
        return pen;
    }
    if (!subrs) subrs.emplace(outlines, outlines.keptBoxes ? &KeptSubrBoxes(outlines) : nullptr);
    const int s = SubrByOutputNumber(outlines, n);
    MergeCalled(b, pen.x, pen.y, subrs->Get(s));
    const std::vector<SubrEntry>& table = *outlines.table;
    if (s >= 0 && s < static_cast<int>(table.size())) {
        pen.x += table[static_cast<std::size_t>(s)].dx;
        pen.y -= table[static_cast<std::size_t>(s)].dy;
    }
    return pen;
}

}  // namespace

Box GlyphBox(const SubrOutlines& outlines, std::span<const OutlinePoint> points) {
    const int count = static_cast<int>(points.size()) - 1;
    if (count <= 0) return kStartBox;
    // The box in four values of their own, so that they stay in registers.
    std::int16_t xmin = kStartBox.xmin, ymin = kStartBox.ymin, xmax = kStartBox.xmax, ymax = kStartBox.ymax;
    auto take = [&](Span x, Span y) {
        xmin = std::min(xmin, x.lo);
        xmax = std::max(xmax, x.hi);
        ymin = std::min(ymin, y.lo);
        ymax = std::max(ymax, y.hi);
    };
    int cx = 0, cy = 0;
    CurvePoint c1, c2;
    std::optional<SubrBoxes> subrs;   // made at the first call marker
    const OutlinePoint* p = points.data() + 1;
    for (const OutlinePoint* const end = p + count; p != end; ++p) {
        const std::uint8_t type = p->type;
        if (IsDeletedPoint(type)) continue;
        const int kind = type & 0x43;
        if (kind == pt::Control1) {
            c1 = {p->x, p->y};
            // The usual curve: its second control and its end come next, and are taken at once.
            if (end - p >= 3 && (p[1].type & 0x43) == pt::Control2 && (p[2].type & 0x43) == pt::CurveEnd &&
                !IsDeletedPoint(p[2].type)) {
                c2 = {p[1].x, p[1].y};
                p += 2;
                take(CurveSpan(Clamp16(cx), c1.x, c2.x, p->x), CurveSpan(Clamp16(cy), c1.y, c2.y, p->y));
                cx = p->x;
                cy = p->y;
            }
        } else if (kind == pt::Control2) {
            c2 = {p->x, p->y};
        } else if (kind == pt::CurveEnd) {
            take(CurveSpan(Clamp16(cx), c1.x, c2.x, p->x), CurveSpan(Clamp16(cy), c1.y, c2.y, p->y));
            cx = p->x;
            cy = p->y;
        } else if (IsCallMarker(type)) [[unlikely]] {
            Box b{xmin, ymin, xmax, ymax};
            const Pen32 pen = AddCalled(outlines, subrs, p->x, Pen32{cx, cy}, b);
            cx = pen.x;
            cy = pen.y;
            take(Span{b.xmin, b.xmax}, Span{b.ymin, b.ymax});
        } else {
            cx = p->x;
            cy = p->y;
            take(Span{p->x, p->x}, Span{p->y, p->y});
        }
    }
    return Box{xmin, ymin, xmax, ymax};
}

void MarkConnections(std::span<OutlinePoint> points) {
    const int count = static_cast<int>(points.size()) - 1;
    for (int i = 2; i < count; ++i) MarkJoinAt(points.data(), count, i);
}

}  // namespace wxr
