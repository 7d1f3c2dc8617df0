/*
 * Turns the records of an exchange file into glyph outlines in font units, then draws these as one
 * SVG page. CollectGlyphs first gathers raw points and subroutines, then walks the points of each
 * glyph into a path, and last joins composites from the walked paths. Walking waits for the end of
 * the records because a glyph may call a subroutine that comes later. Walker works with y
 * downwards; ToFont flips its result, and y stays upwards until SvgSheet flips it back for the
 * screen. Problems are added to the caller's warnings and the work goes on.
 */
#include "tools/dump/svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "exchange/tags.h"

namespace wxr::dump {

namespace {

// Coordinates are relative to the origin of the point list, not to the point before, with y
// downwards. The type keeps its mark bits; Walker::walk takes them off.
struct Point {
    int x = 0, y = 0;
    std::uint8_t type = 0;
};

// dx and dy say how far the current point moves over a call. They come from the file and are not
// derived from the points.
struct Subr {
    int dx = 0, dy = 0;
    std::vector<Point> points;
};

// A glyph as read, before calls and components are resolved. A slot of -1 means that no slot
// record was seen. The accent offset is added after ToFont, so it counts y upwards, unlike the
// points.
struct RawGlyph {
    std::string name;
    int slot = -1;
    int advance = 0;
    int top = 0;
    std::vector<Point> points;
    bool hasComposite = false;
    int baseSlot = -1, accentSlot = -1;
    double accentDx = 0, accentDy = 0;
};

// Five bytes a point: x, y and the type byte. An incomplete last point is dropped, so 12 bytes
// give 2 points.
std::vector<Point> PointsOf(const std::string& p) {
    std::vector<Point> v;
    for (std::size_t i = 0; i + 5 <= p.size(); i += 5)
        v.push_back({I16(p, i), I16(p, i + 2), static_cast<std::uint8_t>(p[i + 4])});
    return v;
}

// Walks a point list in output orientation (y downwards) from the origin (ox, oy).
class Walker {
public:
    // Keeps references, so the map, the warnings and the glyph's name must outlive the walker. Use
    // one walker per glyph: the call count, the current point and the path carry over from one
    // walk to the next.
    Walker(const std::map<int, Subr>& subrs, std::vector<std::string>& warnings, const std::string& glyph)
        : subrs_(subrs), warnings_(warnings), glyph_(glyph) {}

    // Every point is placed by its own offset from (ox, oy), so the current point matters just to
    // a subroutine call and to a path begun without a move. call() comes back here with the
    // current point as the new origin.
    void walk(const std::vector<Point>& pts, double ox, double oy, int depth) {
        for (const Point& p : pts) {
            // Must stay ahead of the masking: 255 without the marks is 243, which would be drawn
            // as a line.
            if (p.type == 255) continue;
            int base = p.type & ~0x0C;   // without the smooth-join marks 4 and 8
            if (base == 80) {
                // A call marker carries the subroutine number in x and is no place on the outline,
                // so it must skip the update of the current point below.
                call(p.x, depth);
                continue;
            }
            double x = ox + p.x, y = oy + p.y;
            switch (base) {
                case 16:
                    seg('M', {x, y});
                    open_ = true;
                    break;
                // Control points add no segment of their own; they are held until a 67 completes
                // the curve.
                case 65: c1x_ = x; c1y_ = y; break;
                case 66: c2x_ = x; c2y_ = y; break;
                case 67:
                    if (!open_) start();
                    seg('C', {c1x_, c1y_, c2x_, c2y_, x, y});
                    break;
                default:  // 0 and anything unknown: a line
                    if (!open_) start();
                    seg('L', {x, y});
                    break;
            }
            cx_ = x;
            cy_ = y;
        }
    }

    // Moves the path out, so it is for one use, after the walk.
    std::vector<Segment> take() { return std::move(path_); }

private:
    void call(int number, int depth) {
        // A file whose subroutines call each other over and over would never end: a glyph
        // inlines at most this many subroutine calls.
        if (++calls_ > kMaxCalls) {
            // The counter keeps growing past the limit, so this comparison gives one warning for a
            // glyph instead of one for each further call.
            if (calls_ == kMaxCalls + 1) warnings_.push_back(glyph_ + ": too many subroutine calls, drawing cut");
            return;
        }
        auto it = subrs_.find(number);
        if (it == subrs_.end()) {
            warnings_.push_back(glyph_ + ": call of subroutine " + std::to_string(number) + ", not in the file");
            return;
        }
        // Bounds the recursion, which the call count alone would let grow far too deep for the
        // stack. The glyph's own list has depth 0, so up to 33 subroutines can be open at once.
        if (depth > 32) {
            warnings_.push_back(glyph_ + ": subroutine calls nested too deep");
            return;
        }
        // Saved because the nested walk moves the current point. The caller goes on from the saved
        // place plus (dx, dy), wherever the subroutine's last point was: a call at (100, 50) with
        // dx 20 and dy 0 ends at (120, 50).
        double sx = cx_, sy = cy_;
        walk(it->second.points, sx, sy, depth + 1);
        cx_ = sx + it->second.dx;
        cy_ = sy + it->second.dy;
    }
    // SVG path data has to begin with a move. open_ stays set from then on, so this runs at most
    // once for a glyph.
    void start() {
        seg('M', {cx_, cy_});
        open_ = true;
    }
    // The list may hold at most six numbers, the size of Segment::v.
    void seg(char op, std::initializer_list<double> v) {
        Segment s;
        s.op = op;
        std::copy(v.begin(), v.end(), s.v);
        path_.push_back(s);
    }

    static constexpr long kMaxCalls = 100000;
    long calls_ = 0;
    const std::map<int, Subr>& subrs_;
    std::vector<std::string>& warnings_;
    const std::string& glyph_;
    std::vector<Segment> path_;
    bool open_ = false;
    double cx_ = 0, cy_ = 0, c1x_ = 0, c1y_ = 0, c2x_ = 0, c2y_ = 0;
};

// Output orientation to font units: y = top - y'.
void ToFont(std::vector<Segment>& path, double top, double dx, double dy) {
    // With top 700, a y' of 650 becomes 50. Control points are converted too, since count() gives
    // three pairs for a 'C'.
    for (auto& s : path)
        for (int k = 0; k < s.count(); ++k) {
            s.v[2 * k] += dx;
            s.v[2 * k + 1] = top - s.v[2 * k + 1] + dy;
        }
}

}  // namespace

// raw and shapes are filled in the same order, so an index means the same glyph in both. The
// composite step relies on this.
std::vector<GlyphShape> CollectGlyphs(const ExchangeFile& file, std::vector<std::string>& warnings) {
    std::map<int, Subr> subrs;
    std::vector<RawGlyph> raw;
    bool inGlyph = false, inSubr = false;
    Subr subr;
    int subrNumber = -1;
    for (const auto& r : file.records) {
        const std::string& p = r.payload;
        switch (r.tag) {
            // The entry is made at once, so a glyph without points still gets a shape, and
            // raw.back() below is the open glyph.
            case tag::GlyphBegin: inGlyph = true; raw.emplace_back(); continue;
            case tag::GlyphEnd: inGlyph = false; continue;
            case tag::SubrBegin: inSubr = true; subr = Subr{}; subrNumber = -1; continue;
            case tag::SubrEnd:
                // Stored at the end tag, so number, offsets and points may come in any order.
                // Without a number the subroutine is dropped; a repeated number replaces the
                // earlier one.
                if (inSubr && subrNumber >= 0) subrs[subrNumber] = subr;
                inSubr = false;
                continue;
            default: break;
        }
        // Tested first, so that the Points of a subroutine cannot land in a glyph that is still
        // open.
        if (inSubr) {
            if (r.tag == tag::SubrNumber) subrNumber = U16(p, 0);
            else if (r.tag == tag::SubrDx) subr.dx = I16(p, 0);
            else if (r.tag == tag::SubrDy) subr.dy = I16(p, 0);
            else if (r.tag == tag::Points) subr.points = PointsOf(p);
        } else if (inGlyph) {
            RawGlyph& g = raw.back();
            if (r.tag == tag::GlyphSlot) g.slot = U16(p, 0);
            else if (r.tag == tag::GlyphName) g.name = p.substr(0, p.find('\0'));
            else if (r.tag == tag::Advance) g.advance = I16(p, 0);
            else if (r.tag == tag::Top) g.top = I16(p, 0);
            else if (r.tag == tag::Points) g.points = PointsOf(p);
            else if (r.tag == tag::Composite && p.size() == 52) {
                // The payload is two halves of 26 bytes, base then accent, with the slot at byte
                // 24 of each: 24 and 26 + 24 = 50.
                g.hasComposite = true;
                g.baseSlot = U16(p, 24);
                g.accentSlot = U16(p, 50);
                g.accentDx = F32(p, 26 + 16);
                g.accentDy = F32(p, 26 + 20);
            }
        }
    }

    std::vector<GlyphShape> shapes;
    std::map<int, std::size_t> bySlot;
    for (const RawGlyph& g : raw) {
        GlyphShape s;
        s.name = g.name;
        s.slot = g.slot;
        s.advance = g.advance;
        s.top = g.top;
        Walker w(subrs, warnings, g.name);
        w.walk(g.points, 0, 0, 0);
        s.path = w.take();
        ToFont(s.path, g.top, 0, 0);
        // Taken before push_back, the size is the index this shape is about to get. If glyphs
        // share a slot, the first one is found.
        if (g.slot >= 0 && !bySlot.count(g.slot)) bySlot[g.slot] = shapes.size();
        shapes.push_back(std::move(s));
    }
    // Composites take their components' outlines; components written as composites
    // themselves are resolved in file order.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const RawGlyph& g = raw[i];
        if (!g.hasComposite) continue;
        shapes[i].composite = true;
        struct Part { int slot; double dx, dy; } parts[2] = {{g.baseSlot, 0, 0}, {g.accentSlot, g.accentDx, g.accentDy}};
        for (const Part& part : parts) {
            auto it = bySlot.find(part.slot);
            // A composite that names itself is turned down too, as it would append its own path to
            // itself.
            if (it == bySlot.end() || it->second == i) {
                warnings.push_back(g.name + ": component in slot " + std::to_string(part.slot) + " not in the file");
                continue;
            }
            // A copy, so that shifting the part leaves the component's own glyph unchanged. Paths
            // are in font units by now, so a positive dy moves up.
            std::vector<Segment> comp = shapes[it->second].path;
            for (auto& sg : comp)
                for (int k = 0; k < sg.count(); ++k) {
                    sg.v[2 * k] += part.dx;
                    sg.v[2 * k + 1] += part.dy;
                }
            shapes[i].path.insert(shapes[i].path.end(), comp.begin(), comp.end());
        }
    }
    return shapes;
}

namespace {

// Rounds to two decimals, so 12.3456 gives 12.35. to_chars ignores the locale, which keeps the
// decimal point a point, as SVG needs.
std::string Num(double v) {
    double r = std::round(v * 100) / 100;
    if (r == 0) r = 0;  // no "-0"
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, r);
    return ec == std::errc() ? std::string(buf, p) : "0";
}

std::string XmlText(const std::string& s) {
    std::string out;
    // Unsigned, because where char is signed the bytes from 0x80 up would be negative and be taken
    // for control characters. Each such byte gets a reference of its own, which keeps the sheet
    // ASCII.
    for (unsigned char c : s) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default:
                if (c < 0x20) {
                    out += '?';   // not even a character reference may name these in XML 1.0
                } else if (c >= 0x7F) {
                    out += "&#x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15] + ";";
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

}  // namespace

// All cells share one bounding box, so glyphs keep their relative sizes and baselines line up
// along a row. The starting bounds give a usable cell even when nothing has an outline.
std::string SvgSheet(const std::vector<GlyphShape>& glyphs) {
    double xmin = 0, xmax = 500, ymin = -250, ymax = 900;
    for (const auto& g : glyphs) {
        xmax = std::max(xmax, static_cast<double>(g.advance));
        for (const auto& s : g.path)
            for (int k = 0; k < s.count(); ++k) {
                xmin = std::min(xmin, s.v[2 * k]);
                xmax = std::max(xmax, s.v[2 * k]);
                ymin = std::min(ymin, s.v[2 * k + 1]);
                ymax = std::max(ymax, s.v[2 * k + 1]);
            }
    }
    // Keep a runaway point from making the sheet unusable.
    xmin = std::max(xmin, -4000.0); xmax = std::min(xmax, 8000.0);
    ymin = std::max(ymin, -4000.0); ymax = std::min(ymax, 8000.0);
    const double pad = 60;
    const double label = (ymax - ymin) * 0.14 + 40;
    const double cellW = xmax - xmin + 2 * pad;
    // With the starting bounds the label strip is 1150 * 0.14 + 40 = 201, and a cell is 620 wide
    // and 1150 + 120 + 201 = 1471 high.
    const double cellH = ymax - ymin + 2 * pad + label;
    const std::size_t n = glyphs.size();
    // Near to square, with at most ten columns: 30 glyphs give 6 columns and 5 rows, 150 give 10
    // and 15. The lower limit of 1 avoids a division by zero when there are no glyphs.
    std::size_t cols = std::max<std::size_t>(1, std::min<std::size_t>(10, static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n))))));
    std::size_t rows = std::max<std::size_t>(1, (n + cols - 1) / cols);
    const double width = cellW * static_cast<double>(cols), height = cellH * static_cast<double>(rows);
    const double pxPerCell = 140;

    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The pixel height follows from the pixel width by the proportions of the viewBox, so the
    // sheet fills its area without empty margins.
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(pxPerCell * static_cast<double>(cols)) +
           "\" height=\"" + Num(pxPerCell * static_cast<double>(cols) * height / width) + "\" viewBox=\"0 0 " +
           Num(width) + " " + Num(height) + "\">\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    for (std::size_t i = 0; i < n; ++i) {
        const GlyphShape& g = glyphs[i];
        double ox = cellW * static_cast<double>(i % cols), oy = cellH * static_cast<double>(i / cols);
        // xmin lands pad inside the left edge of the cell and ymax pad below its top. With the
        // starting bounds, y = 0 is 60 + 900 = 960 below the top.
        auto X = [&](double x) { return Num(ox + pad + x - xmin); };
        auto Y = [&](double y) { return Num(oy + pad + ymax - y); };
        // Numbered by index because names may be empty or repeat, while an id must be unique.
        out += "<g id=\"glyph-" + std::to_string(i) + "\">\n";
        out += "<rect x=\"" + Num(ox) + "\" y=\"" + Num(oy) + "\" width=\"" + Num(cellW) + "\" height=\"" +
               Num(cellH) + "\" fill=\"none\" stroke=\"#cccccc\" stroke-width=\"4\"/>\n";
        out += "<line x1=\"" + X(xmin) + "\" y1=\"" + Y(0) + "\" x2=\"" + X(xmax) + "\" y2=\"" + Y(0) +
               "\" stroke=\"#99bbdd\" stroke-width=\"3\"/>\n";
        // Marks the advance width, as the line before marks the baseline.
        out += "<line x1=\"" + X(g.advance) + "\" y1=\"" + Y(ymax) + "\" x2=\"" + X(g.advance) + "\" y2=\"" +
               Y(ymin) + "\" stroke=\"#ddaa99\" stroke-width=\"3\"/>\n";
        if (!g.path.empty()) {
            std::string d;
            for (const auto& s : g.path) {
                // Segments hold no closing step, so each further move closes the contour before
                // it, and the Z after the loop closes the last.
                if (s.op == 'M' && !d.empty()) d += "Z ";
                d += s.op;
                for (int k = 0; k < s.count(); ++k) d += " " + X(s.v[2 * k]) + " " + Y(s.v[2 * k + 1]);
                d += ' ';
            }
            d += 'Z';
            out += "<path d=\"" + d + "\" fill=\"black\" fill-rule=\"nonzero\"/>\n";
        }
        out += "<text x=\"" + Num(ox + cellW / 2) + "\" y=\"" + Num(oy + cellH - label * 0.3) +
               "\" font-family=\"sans-serif\" font-size=\"" + Num(label * 0.5) + "\" text-anchor=\"middle\">" +
               XmlText(g.name) + (g.composite ? " (composite)" : "") + "</text>\n";
        out += "</g>\n";
    }
    out += "</svg>\n";
    return out;
}

}  // namespace wxr::dump
