// Real-font outline checks of written glyphs: the glyph's 1201 points with kept subroutines
// expanded through the subroutine records, turned into FreeType's contour form.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/outline.h"
#include "exchange/tags.h"
#include "support/exchange_records.h"
#include "support/freetype_oracle.h"

namespace wxr::test::kept {

using Contour = std::vector<FtPoint>;

// A written subroutine: its points (y negated from its start) and its pen advance.
struct WrittenSubr {
    std::vector<OutlinePoint> points;
    int dx = 0, dy = 0;   // as stored: the y advance is -dy
};

inline std::map<int, WrittenSubr> SubrsOf(const ExchangeFile& file) {
    std::map<int, WrittenSubr> out;
    for (const Item& s : Subroutines(file)) {
        WrittenSubr w;
        if (const Record* p = s.find(tag::Points)) w.points = PointsOf(p->payload);
        w.dx = s.i16(tag::SubrDx).value_or(0);
        w.dy = s.i16(tag::SubrDy).value_or(0);
        out[s.number] = std::move(w);
    }
    return out;
}

inline bool IsCall(std::uint8_t t) { return t != pt::Deleted && (t & 0xF3) == pt::Call; }

// Builds contours from points in y-up font units; calls are expanded at the pen.
class Expander {
public:
    Expander(const std::map<int, WrittenSubr>& subrs, std::string& problem) : subrs_(subrs), problem_(problem) {}

    void point(long x, long y, std::uint8_t type) {
        if (type == pt::Deleted) return;
        const std::uint8_t base = static_cast<std::uint8_t>(type & ~(pt::Smooth | pt::SmoothAxis));
        if (base == pt::Move) {
            out_.push_back({{x, y, true}});
        } else {
            if (out_.empty()) out_.push_back({{penX_, penY_, true}});
            if (base == pt::Line || base == pt::CurveEnd)
                out_.back().push_back({x, y, true});
            else if (base == pt::Control1 || base == pt::Control2)
                out_.back().push_back({x, y, false});
            else
                problem_ = "unexpected point type " + std::to_string(type);
        }
        penX_ = x;
        penY_ = y;
        emitted_.push_back({x, y, base == pt::Move || base == pt::Line || base == pt::CurveEnd});
    }

    // Draws subroutine k from the pen and moves the pen by its advance.
    void call(int k, int depth = 0) {
        auto it = subrs_.find(k);
        if (it == subrs_.end()) {
            problem_ = "call of a subroutine that was not written: " + std::to_string(k);
            return;
        }
        if (depth > 64) {
            problem_ = "subroutine calls nested deeper than 64";
            return;
        }
        const long ox = penX_, oy = penY_;
        for (const OutlinePoint& p : it->second.points) {
            if (IsCall(p.type))
                call(p.x, depth + 1);
            else
                point(ox + p.x, oy - p.y, p.type);
        }
        penX_ = ox + it->second.dx;
        penY_ = oy - it->second.dy;
    }

    // A glyph's written points: y' = top - y, markers name output numbers.
    void glyph(const std::vector<OutlinePoint>& pts, int top) {
        for (const OutlinePoint& p : pts) {
            if (IsCall(p.type))
                call(p.x);
            else
                point(p.x, top - p.y, p.type);
        }
    }

    std::vector<Contour> contours() const { return out_; }
    // Every point drawn so far, in order (y up), the move points included.
    const std::vector<FtPoint>& emitted() const { return emitted_; }

private:
    const std::map<int, WrittenSubr>& subrs_;
    std::string& problem_;
    std::vector<Contour> out_;
    std::vector<FtPoint> emitted_;
    long penX_ = 0, penY_ = 0;
};

// Conventions that differ without changing the shape: FreeType closes every contour itself
// and drops a closing point that repeats the start; a repeated on-curve point (a zero-length
// line) and a contour of a single point carry nothing.
inline std::vector<Contour> Normalise(std::vector<Contour> cs) {
    std::vector<Contour> out;
    for (Contour& c : cs) {
        Contour d;
        for (const FtPoint& p : c)
            if (d.empty() || !(p.onCurve && d.back().onCurve && p == d.back())) d.push_back(p);
        if (d.size() > 1 && d.back().onCurve && d.back() == d.front()) d.pop_back();
        if (d.size() > 1) out.push_back(std::move(d));
    }
    return out;
}

inline std::vector<Contour> FreeTypeContours(const FtOutline& o) {
    std::vector<Contour> theirs;
    std::size_t first = 0;
    for (int end : o.contourEnds) {
        theirs.emplace_back(o.points.begin() + static_cast<long>(first), o.points.begin() + end + 1);
        first = static_cast<std::size_t>(end) + 1;
    }
    return Normalise(theirs);
}

inline std::string Show(const std::vector<Contour>& cs) {
    std::ostringstream o;
    for (const Contour& c : cs) {
        o << "[";
        for (const FtPoint& p : c) o << " " << p.x << "," << p.y << (p.onCurve ? "" : "c");
        o << " ]";
    }
    return o.str();
}

// The glyph's outline from its records, subroutines expanded.
inline std::vector<Contour> WrittenContours(const Item& g, const std::map<int, WrittenSubr>& subrs, std::string& problem) {
    Expander e(subrs, problem);
    const Record* p = g.find(tag::Points);
    if (!p) {
        problem = "no 1201 record";
        return {};
    }
    e.glyph(PointsOf(p->payload), g.i16(tag::Top).value_or(0));
    return Normalise(e.contours());
}

// A glyph that FreeType builds from two others (seac).
inline bool IsSeac(const FtFont& ft, const std::string& name) { return ft.isComposite(name); }

// Calls each(name, outline) for every glyph of the font but .notdef and the seac composites
// (counted in seac: the composite comparisons hold those); the outline is nullptr when
// FreeType cannot load the glyph.
inline void ForEachFreeTypeGlyph(const FtFont& ft, long& seac,
                                 const std::function<void(const std::string&, const FtOutline*)>& each) {
    for (const std::string& name : ft.glyphNames()) {
        if (name == ".notdef") continue;
        if (IsSeac(ft, name)) {
            ++seac;
            continue;
        }
        FtOutline o;
        each(name, ft.outline(name, o) ? &o : nullptr);
    }
}

}  // namespace wxr::test::kept
