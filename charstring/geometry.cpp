#include "charstring/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/job.h"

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

void Merge(Box& b, const Box& o) {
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

// One coordinate of CurveBox: widens [lo, hi] by the extremes of the curve v0..v3.
[[gnu::noinline]] void CurveAxis(std::int32_t v0, std::int32_t v1, std::int32_t v2, std::int32_t v3,
                                 std::int16_t& lo, std::int16_t& hi) {
    const std::int32_t d0 = v1 - v0, d1 = v2 - v1, d2 = v3 - v2;
    const float a = static_cast<float>(d2 - 2 * d1 + d0);
    const float b = static_cast<float>(2 * (d1 - d0));
    const float c = static_cast<float>(d0);
    float t[2] = {0, 0};
    const int n = QuadraticRoots(a, b, c, t[0], t[1]);
    const float f0 = static_cast<float>(v0), f1 = static_cast<float>(v1);
    const float f2 = static_cast<float>(v2), f3 = static_cast<float>(v3);
    for (int i = 0; i < n; ++i) {
        const float s = t[i];
        const float u = 1.0f - s;
        const float v = f0 * u * u * u + 3.0f * f1 * s * u * u + 3.0f * f2 * s * s * u + f3 * s * s * s;
        if (static_cast<float>(lo) > v)
            lo = Clamp16(static_cast<long>(std::floor(v)));
        else if (v > static_cast<float>(hi))
            hi = Clamp16(static_cast<long>(std::ceil(v)));
    }
}

// Walks stored subroutine outlines with a memo, so that shared callees are measured once and
// a subroutine met again on its own call path (a call cycle) adds no box: no endless recursion,
// and the depth is bounded by the number of subroutines.
class SubrBoxes {
public:
    explicit SubrBoxes(const ImportJob& job) : job_(job) {}

    Box Get(int s) {
        if (s < 0 || s >= static_cast<int>(job_.font.subrs.size())) return kStartBox;
        {
            Memo& m = at(s);
            if (m.state == 2) return m.box;
            if (m.state == 1) return kStartBox;  // on the current call path
            m.state = 1;
        }
        const SubrEntry& e = job_.font.subrs[s];
        Box b = kStartBox;
        int cx = 0, cy = 0;
        const std::size_t n = std::min<std::size_t>(e.pointCount, e.points.size());
        for (std::size_t i = 0; i < n; ++i) {
            const OutlinePoint& p = e.points[i];
            if (IsDeletedPoint(p.type)) continue;
            if (IsCallMarker(p.type)) {
                const int t = SubrByOutputNumber(job_, p.x);
                if (t >= 0 && t < static_cast<int>(job_.font.subrs.size()) && at(t).state != 1) {
                    MergeCalled(b, cx, cy, Get(t));
                }
                if (t >= 0 && t < static_cast<int>(job_.font.subrs.size())) {
                    cx += job_.font.subrs[t].dx;
                    cy -= job_.font.subrs[t].dy;
                }
                continue;
            }
            cx = p.x;
            cy = -p.y;
            Widen(b, cx, cy);
        }
        Memo& m = at(s);   // found again: the calls above may have moved the table
        m.state = 2;
        m.box = b;
        return b;
    }

private:
    // The memo holds only the subroutines a glyph reaches, by number (open addressing), so
    // that a glyph costs nothing for the subroutines it does not call.
    struct Memo {
        int subr = -1;            // -1: a free cell
        std::uint8_t state = 0;   // 0 not measured, 1 being measured, 2 done
        Box box = kStartBox;
    };
    Memo& at(int s) {
        if (2 * (used_ + 1) > memo_.size()) grow();
        const std::size_t mask = memo_.size() - 1;
        std::size_t c = (static_cast<std::size_t>(s) * 0x9E3779B1u) & mask;
        while (memo_[c].subr != s) {
            if (memo_[c].subr < 0) {
                memo_[c].subr = s;
                ++used_;
                break;
            }
            c = (c + 1) & mask;
        }
        return memo_[c];
    }
    void grow() {
        std::vector<Memo> old(memo_.empty() ? 32 : 2 * memo_.size());
        old.swap(memo_);
        const std::size_t mask = memo_.size() - 1;
        for (const Memo& m : old) {
            if (m.subr < 0) continue;
            std::size_t c = (static_cast<std::size_t>(m.subr) * 0x9E3779B1u) & mask;
            while (memo_[c].subr >= 0) c = (c + 1) & mask;
            memo_[c] = m;
        }
    }

    const ImportJob& job_;
    std::vector<Memo> memo_;
    std::size_t used_ = 0;
};

}  // namespace

int QuadraticRoots(float a, float b, float c, float& t1, float& t2) {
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

Box CurveBox(CurvePoint p0, CurvePoint p1, CurvePoint p2, CurvePoint p3) {
    Box b;
    b.xmin = std::min(p0.x, p3.x);
    b.xmax = std::max(p0.x, p3.x);
    b.ymin = std::min(p0.y, p3.y);
    b.ymax = std::max(p0.y, p3.y);
    if (!WithinEnds(p1.x, p2.x, p3.x, b.xmin, b.xmax)) CurveAxis(p0.x, p1.x, p2.x, p3.x, b.xmin, b.xmax);
    if (!WithinEnds(p1.y, p2.y, p3.y, b.ymin, b.ymax)) CurveAxis(p0.y, p1.y, p2.y, p3.y, b.ymin, b.ymax);
    return b;
}

int SubrByOutputNumber(const ImportJob& job, int n) {
    const int last = std::min<int>(job.reading.SubrsCount, static_cast<int>(job.font.subrs.size()) - 1);
    // While glyphs are converted the numbering stands: the first subroutine of each output
    // number is looked up in an index made once.
    if (job.scratch.cs.glyphMode) {
        SubrOutputIndex& x = job.font.subrByOutput;
        if (x.subrs != job.font.subrs.data() || x.size != job.font.subrs.size() || x.last != last ||
            x.outputs != job.tables.outputSubrCount) {
            x.subrs = job.font.subrs.data();
            x.size = job.font.subrs.size();
            x.last = last;
            x.outputs = job.tables.outputSubrCount;
            int top = job.tables.outputSubrCount;
            for (int s = 1; s <= last; ++s) top = std::max<int>(top, job.font.subrs[s].outputNumber);
            x.first.assign(static_cast<std::size_t>(top) + 1, 0);
            for (int s = last; s >= 1; --s) {
                const int k = job.font.subrs[s].outputNumber;
                if (k >= 0) x.first[static_cast<std::size_t>(k)] = s;
            }
        }
        return n >= 0 && n < static_cast<int>(x.first.size()) ? x.first[static_cast<std::size_t>(n)] : 0;
    }
    for (int s = 1; s <= last; ++s)
        if (job.font.subrs[s].outputNumber == n) return s;
    return 0;
}

Box SubrBox(const ImportJob& job, int s) {
    SubrBoxes boxes(job);
    return boxes.Get(s);
}

Box GlyphBox(const ImportJob& job, const std::vector<OutlinePoint>& points, int count) {
    Box b = kStartBox;
    count = std::min(count, static_cast<int>(points.size()) - 1);
    int cx = 0, cy = 0;
    CurvePoint c1, c2;
    SubrBoxes subrs(job);
    for (int i = 1; i <= count; ++i) {
        const OutlinePoint& p = points[i];
        if (IsDeletedPoint(p.type)) continue;
        const int kind = p.type & 0x43;
        if (kind == pt::Control1) {
            c1 = {p.x, p.y};
        } else if (kind == pt::Control2) {
            c2 = {p.x, p.y};
        } else if (kind == pt::CurveEnd) {
            Merge(b, CurveBox({Clamp16(cx), Clamp16(cy)}, c1, c2, {p.x, p.y}));
            cx = p.x;
            cy = p.y;
        } else if (IsCallMarker(p.type)) {
            const int s = SubrByOutputNumber(job, p.x);
            MergeCalled(b, cx, cy, subrs.Get(s));
            if (s >= 0 && s < static_cast<int>(job.font.subrs.size())) {
                cx += job.font.subrs[s].dx;
                cy -= job.font.subrs[s].dy;
            }
        } else {
            cx = p.x;
            cy = p.y;
            Widen(b, cx, cy);
        }
    }
    return b;
}

void MarkConnections(std::vector<OutlinePoint>& points, int count) {
    count = std::min(count, static_cast<int>(points.size()) - 1);
    auto X = [&](int i) { return static_cast<std::int64_t>(points[i].x); };
    auto Y = [&](int i) { return static_cast<std::int64_t>(points[i].y); };
    for (int i = 2; i < count; ++i) {
        const std::uint8_t ti = points[i].type;
        if (ti != pt::CurveEnd && ti != pt::Line) continue;   // every join ends a curve or a line
        const std::uint8_t tprev = points[i - 1].type;
        const std::uint8_t tnext = points[i + 1].type;
        const std::uint8_t tafter = i + 3 <= count ? points[i + 3].type : 0xFF;
        const int prevKind = tprev & 0xF0;
        // Which of the three joins the types allow; the turn is measured only for those.
        const bool curveCurve = i > 2 && i <= count - 3 && ti == pt::CurveEnd && tafter == pt::CurveEnd;
        const bool lineCurve = i <= count - 3 && ti == pt::Line && tafter == pt::CurveEnd;
        const bool curveLine = i > 3 && (prevKind == 0 || prevKind == 16 || prevKind == 64) && ti == pt::CurveEnd &&
                               tnext == pt::Line;
        if (!curveCurve && !lineCurve && !curveLine) continue;
        // 64-bit products: the same result as 32-bit ones wherever those do not overflow.
        const std::int64_t cross =
            std::llabs((Y(i + 1) - Y(i)) * (X(i) - X(i - 1)) - (Y(i) - Y(i - 1)) * (X(i + 1) - X(i)));
        if (cross >= 40) continue;   // not smooth
        if (curveCurve) {
            const bool axis = (X(i - 1) == X(i) && X(i) == X(i + 1)) || (Y(i - 1) == Y(i) && Y(i) == Y(i + 1));
            const std::uint8_t bit = axis ? pt::SmoothAxis : pt::Smooth;
            for (int k = i - 2; k <= i; ++k) points[k].type = static_cast<std::uint8_t>(points[k].type | bit);
        }
        if (lineCurve) points[i].type = static_cast<std::uint8_t>(points[i].type | pt::Smooth);
        if (curveLine)
            for (int k = i - 2; k <= i; ++k) points[k].type = static_cast<std::uint8_t>(points[k].type | pt::Smooth);
    }
}

}  // namespace wxr
