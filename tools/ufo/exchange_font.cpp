/*
 * Turns the tagged records of an exchange file into a Font in two passes. ReadExchangeFont first
 * gathers raw glyphs, subroutines and kern pairs, while font-wide records go to ReadInfo; a glyph
 * may therefore refer to a subroutine or slot that comes later in the file. Once the end record is
 * seen, each glyph gets its name, code points and hint sets, and an OutlineWalker draws its points
 * and hangs the sets' tags on them. Components and kern pairs come last, because turning slots
 * into names needs the finished glyph list. Oddities become warnings rather than failures.
 */
#include "tools/ufo/exchange_font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "exchange/exchange_reader.h"
#include "exchange/tags.h"
#include "model/outline.h"
#include "tools/ufo/plist_writer.h"
#include "tools/ufo/unicode_values.h"

namespace wxr::ufo {

namespace {

// Reads a little-endian signed 16-bit value: bytes FE FF give -2. A payload too short for it reads
// as 0, so callers need no length check. The casts to unsigned char stop a high byte from being
// sign-extended into the other one.
std::int16_t I16(const std::string& p, std::size_t at) {
    if (at + 2 > p.size()) return 0;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(p[at]) |
                                                                (static_cast<unsigned char>(p[at + 1]) << 8)));
}
// Shares the bounds rule of I16; the cast only reinterprets the bits, so -2 becomes 65534.
std::uint16_t U16(const std::string& p, std::size_t at) { return static_cast<std::uint16_t>(I16(p, at)); }
std::int32_t I32(const std::string& p, std::size_t at) {
    if (at + 4 > p.size()) return 0;
    std::uint32_t v = 0;
    // Goes from the highest byte down, so the byte at the lowest address ends up least
    // significant.
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(p[at + static_cast<std::size_t>(k)]);
    return static_cast<std::int32_t>(v);
}
// Reinterprets the 32 bits as a float through memcpy, which avoids an aliasing violation. A short
// payload gives 0.0 by way of I32.
float F32(const std::string& p, std::size_t at) {
    const std::uint32_t v = static_cast<std::uint32_t>(I32(p, at));
    float f = 0;
    std::memcpy(&f, &v, sizeof f);
    return f;
}
// Cuts at the first NUL; without one, find gives npos and the whole payload is kept.
std::string Text(const std::string& p) { return p.substr(0, p.find('\0')); }

// Coordinates are kept as stored; type is the raw byte, with the smooth flags still in it.
struct RawPoint {
    int x = 0, y = 0;
    std::uint8_t type = 0;
};
// Each record is five bytes: x, y, then the type. An incomplete tail is dropped, so 12 bytes give
// two points.
std::vector<RawPoint> PointsOf(const std::string& p) {
    std::vector<RawPoint> v;
    v.reserve(p.size() / 5);
    for (std::size_t i = 0; i + 5 <= p.size(); i += 5)
        v.push_back({I16(p, i), I16(p, i + 2), static_cast<std::uint8_t>(p[i + 4])});
    return v;
}

// The points are relative to the pen at the call; dx and dy say how far the whole call moves the
// pen, whatever its last point is.
struct RawSubr {
    int dx = 0, dy = 0;
    std::vector<RawPoint> points;
};

// A glyph as its records state it, before any conversion. The hint fields stay raw payloads
// because BuildHintSets needs top, left and topOffset, which may arrive after them.
struct RawGlyph {
    int slot = -1;
    std::string name;
    std::uint32_t code = 0;   // from the host's glyph list
    int advance = 0, top = 0, left = 0, topOffset = 0;
    std::vector<RawPoint> points;
    std::string hHints, vHints, hintMap;
    bool composite = false;
    int baseSlot = -1, accentSlot = -1;
    double accentDx = 0, accentDy = 0;
};

// The mask 0xF3 ignores bits 0x04 and 0x08, so a call marker is recognised with either of them
// set.
bool IsCall(std::uint8_t t) { return t != pt::Deleted && (t & 0xF3) == pt::Call; }

// Walks a glyph's points in output orientation (y downwards from the glyph's top), drawing
// kept subroutines in at their call markers, and builds the closed contours; a hint set's
// tag goes on the first on-curve point drawn at or after the point its set starts at.
class OutlineWalker {
public:
    // The subroutines and both counters are held by reference and must outlive the walker.
    // ReadExchangeFont makes one walker per glyph but passes the same counters, so they add up
    // over the font.
    OutlineWalker(const std::map<int, RawSubr>& subrs, int top, long& missingCalls, long& oddPoints)
        : subrs_(subrs), top_(top), missingCalls_(missingCalls), oddPoints_(oddPoints) {}

    // starts: (1-based point number of the glyph's 1201 record, tag); 0 is before the first.
    void glyph(const std::vector<RawPoint>& pts, const std::vector<std::pair<int, std::string>>& starts) {
        // This index only moves forward, so starts must be sorted by point number.
        std::size_t next = 0;
        // When several starts are due before a point takes the tag, the last one wins: with starts
        // at 0 and 1, the tag of 0 is replaced before the first point is drawn. The set that lost
        // its tag is dropped later by ReadExchangeFont.
        auto arm = [&](int number) {
            while (next < starts.size() && starts[next].first <= number) pending_ = starts[next++].second;
        };
        arm(0);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            // Every record of the glyph counts, deleted points and call markers included; points
            // inside a subroutine do not.
            arm(static_cast<int>(i) + 1);
            step(pts[i], 0, 0, 0);
        }
        // No further Move follows the last contour, so it has to be closed here.
        finish();
    }

    std::vector<Contour> take() { return std::move(contours_); }

private:
    // (ox, oy) is the origin the point is relative to: zero for the glyph's own points, the pen
    // position at the call for those of a subroutine.
    void step(const RawPoint& p, double ox, double oy, int depth) {
        if (p.type == pt::Deleted) return;
        if (IsCall(p.type)) {
            // In a call marker, x holds the subroutine number instead of a coordinate.
            call(p.x, depth);
            return;
        }
        const double x = ox + p.x, y = oy + p.y;
        // The smooth flags are taken off first, or a smooth point would match none of the cases.
        const auto base = static_cast<std::uint8_t>(p.type & ~(pt::Smooth | pt::SmoothAxis));
        const bool smooth = (p.type & (pt::Smooth | pt::SmoothAxis)) != 0;
        switch (base) {
            case pt::Move:
                finish();
                contours_.emplace_back();
                open_ = true;
                // The kind is provisional: finish() replaces it once it is known how the contour
                // returns to this point.
                add(x, y, PointKind::Line, false, true);
                break;
            case pt::Control1:
            case pt::Control2:
                if (!open_) start();
                // Control points wait in off_ until an on-curve point shows whether they belong to
                // a curve. Their y is turned here, since they do not pass through add().
                off_.push_back({x, top_ - y, PointKind::OffCurve, false, {}});
                break;
            case pt::CurveEnd:
                if (!open_) start();
                // A cubic segment has two control points, so any extra ones before them are
                // dropped.
                flushOff(2);
                add(x, y, PointKind::Curve, smooth, true);
                break;
            default:
                // An unknown type is drawn as a line but counted, so that it shows up in the
                // warnings.
                if (base != pt::Line) ++oddPoints_;
                if (!open_) start();
                // A line has no control points; those still waiting are discarded.
                flushOff(0);
                add(x, y, PointKind::Line, smooth, true);
                break;
        }
        // The pen keeps the file's y direction; only the stored contour points are turned over.
        penX_ = x;
        penY_ = y;
    }

    void call(int number, int depth) {
        auto it = subrs_.find(number);
        // A subroutine that draws nothing (a hint subroutine called from a kept one) has no
        // records; a file whose subroutines call each other without end is cut.
        if (it == subrs_.end()) {
            ++missingCalls_;
            return;
        }
        // A call cut by one of these limits is counted with the missing ones and leaves the pen
        // where it was.
        if (depth > 32 || ++calls_ > kMaxCalls || points_ > kMaxPoints) {
            ++missingCalls_;
            return;
        }
        // The origin is saved because step() moves the pen while drawing. With the pen at (100,
        // 50) and dx 30, dy 0, a subroutine point (10, 5) lands on (110, 55), and the pen ends at
        // (130, 50).
        const double sx = penX_, sy = penY_;
        for (const RawPoint& p : it->second.points) step(p, sx, sy, depth + 1);
        penX_ = sx + it->second.dx;
        penY_ = sy + it->second.dy;
    }

    // Opens a contour at the pen for drawing that comes without a Move. This point has no record
    // of its own, so it takes no tag and leaves it for the next recorded point.
    void start() {
        contours_.emplace_back();
        open_ = true;
        add(penX_, penY_, PointKind::Line, false, false);
    }

    // Moves the waiting control points into the open contour, keeping the last ones, which are
    // nearest the coming on-curve point. Three waiting with two allowed lose the first, and
    // oddPoints_ grows by one however many are lost. A contour must be open.
    void flushOff(std::size_t allowed) {
        if (off_.size() > allowed) {
            ++oddPoints_;
            off_.erase(off_.begin(), off_.end() - static_cast<long>(allowed));
        }
        auto& pts = contours_.back().points;
        pts.insert(pts.end(), off_.begin(), off_.end());
        off_.clear();
    }

    void add(double x, double y, PointKind kind, bool smooth, bool takesTag) {
        ++points_;
        // Turns y over about top: with top 700, a point at y 700 becomes 0 and one at y 0 becomes
        // 700.
        Point p{x, top_ - y, kind, smooth, {}};
        // The explicit clear is needed because a moved-from string has no guaranteed content, and
        // a leftover tag would be placed twice.
        if (takesTag && !pending_.empty()) p.name = std::move(pending_), pending_.clear();
        contours_.back().points.push_back(std::move(p));
    }

    // Closes the open contour: a contour that ends where it started gives its last point's
    // kind to its start point; one that does not is closed by a line. A lone point draws
    // nothing and is left out (a tag on it moves on to the next point drawn).
    void finish() {
        if (!open_) return;
        open_ = false;
        // Control points with no on-curve point after them cannot form a segment.
        if (!off_.empty()) {
            ++oddPoints_;
            off_.clear();
        }
        auto& pts = contours_.back().points;
        if (pts.size() < 2) {
            // A newer tag already waiting is not overwritten: glyph() arms the tag of a Move
            // record before that Move closes the previous contour here.
            if (!pts.empty() && !pts.front().name.empty() && pending_.empty()) pending_ = pts.front().name;
            contours_.pop_back();
            return;
        }
        Point& first = pts.front();
        const Point& last = pts.back();
        // If both ends carry a tag, neither point may go, or a hint set would lose its place; the
        // contour is then closed by a line of zero length. Otherwise a contour that starts at (0,
        // 0) and returns there by a curve drops its last point, and its start becomes the curve's
        // end, with the control points left at the end of the list.
        if (last.x == first.x && last.y == first.y && (first.name.empty() || last.name.empty())) {
            first.kind = last.kind;
            first.smooth = last.smooth;
            if (first.name.empty()) first.name = last.name;
            pts.pop_back();
        } else {
            first.kind = PointKind::Line;
        }
    }

    // A file whose subroutines call each other over and over would never end: a glyph draws
    // at most this many subroutine calls and points.
    static constexpr long kMaxCalls = 100000;
    // Tested only in call(), so a glyph's own points are never cut, and the total can pass the
    // limit by the points of the subroutines already being drawn.
    static constexpr long kMaxPoints = 1L << 20;
    long points_ = 0;
    const std::map<int, RawSubr>& subrs_;
    const int top_;
    long& missingCalls_;
    long& oddPoints_;
    long calls_ = 0;
    std::vector<Contour> contours_;
    std::vector<Point> off_;
    std::string pending_;
    bool open_ = false;
    double penX_ = 0, penY_ = 0;
};

// "0041" gives 65. Empty text or any character that is not a hexadecimal digit gives 0, which
// ValidCodePoint later rejects.
std::uint32_t HexCode(const std::string& text) {
    std::uint32_t v = 0;
    for (char c : text) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return 0;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

// Handles records outside glyphs and subroutines. Unknown tags are ignored, and a fixed-size value
// whose payload has another length leaves its field as it was.
void ReadInfo(std::uint16_t t, const std::string& p, FontInfo& info) {
    auto text = [&](std::optional<std::string>& field) {
        std::string s = XmlSafeText(Text(p));
        if (!s.empty()) field = std::move(s);
    };
    auto shorts = [&](std::vector<int>& v) {
        for (std::size_t i = 0; i + 2 <= p.size(); i += 2) v.push_back(I16(p, i));
    };
    auto floats = [&](std::vector<float>& v) {
        for (std::size_t i = 0; i + 4 <= p.size(); i += 4) v.push_back(F32(p, i));
    };
    auto metric = [&](std::optional<int>& field) {
        // -32768 stands for "no value" here, so the field stays unset.
        if (p.size() == 2 && I16(p, 0) != -32768) field = I16(p, 0);
    };
    switch (t) {
        case tag::FullName: text(info.fullName); break;
        case tag::FontName: text(info.fontName); break;
        case tag::FamilyName: text(info.familyName); break;
        case tag::Weight: text(info.weight); break;
        case tag::Notice: text(info.notice); break;
        case tag::Version: text(info.version); break;
        case tag::ItalicAngle: if (p.size() == 4) info.italicAngle = F32(p, 0); break;
        case tag::UnderlinePosition: if (p.size() == 2) info.underlinePosition = I16(p, 0); break;
        case tag::UnderlineThickness: if (p.size() == 2) info.underlineThickness = I16(p, 0); break;
        case tag::FontMatrix:
            // The payload is six floats, of which only the first is used; it must be positive
            // because its inverse is taken.
            if (p.size() == 24 && F32(p, 0) > 0) {
                info.matrix0 = F32(p, 0);
                // A float 0.001 is not exact, and its inverse comes to about 999.99995; values
                // within 0.01 of a whole number are rounded, here to 1000.
                const double upm = 1.0 / static_cast<double>(F32(p, 0));
                if (std::isfinite(upm) && upm < 1e9)
                    info.unitsPerEm = std::fabs(upm - std::round(upm)) < 0.01 ? std::round(upm) : upm;
            }
            break;
        case tag::FixedPitch: if (p.size() == 2) info.fixedPitch = I16(p, 0) != 0; break;
        case tag::ForceBold: if (p.size() == 2) info.forceBold = I16(p, 0) != 0; break;
        case tag::UniqueID: if (p.size() == 4 && I32(p, 0) != 0) info.uniqueId = I32(p, 0); break;
        case tag::Ascender: metric(info.ascender); break;
        case tag::Descender: metric(info.descender); break;
        case tag::CapHeight: metric(info.capHeight); break;
        case tag::XHeight: metric(info.xHeight); break;
        case tag::BlueValues: shorts(info.blueValues); break;
        case tag::OtherBlues: shorts(info.otherBlues); break;
        case tag::FamilyBlues: shorts(info.familyBlues); break;
        case tag::FamilyOtherBlues: shorts(info.familyOtherBlues); break;
        case tag::BlueScale: if (p.size() == 4) info.blueScale = F32(p, 0); break;
        case tag::BlueShift: if (p.size() == 2) info.blueShift = I16(p, 0); break;
        case tag::BlueFuzz: if (p.size() == 2) info.blueFuzz = I16(p, 0); break;
        // Inserted at the front, so the standard width leads the list whether its record comes
        // before or after the snap list.
        case tag::StdHW: if (p.size() == 4 && F32(p, 0) > 0) info.stemSnapH.insert(info.stemSnapH.begin(), F32(p, 0)); break;
        case tag::StdVW: if (p.size() == 4 && F32(p, 0) > 0) info.stemSnapV.insert(info.stemSnapV.begin(), F32(p, 0)); break;
        case tag::StemSnapH: floats(info.stemSnapH); break;
        case tag::StemSnapV: floats(info.stemSnapV); break;
        default: break;
    }
}

// "002.001" gives 2 and 1: the major and minor numbers of the version text, when it is one.
void SplitVersion(FontInfo& info) {
    if (!info.version) return;
    const std::string& v = *info.version;
    std::size_t i = 0;
    while (i < v.size() && v[i] == ' ') ++i;
    long major = 0, minor = 0;
    std::size_t digits = 0;
    // The limit of nine digits keeps the value within an int.
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9' && digits < 9; ++i, ++digits) major = major * 10 + (v[i] - '0');
    // Text that does not start with a number leaves both version fields unset; a number without a
    // '.' gives minor 0.
    if (digits == 0) return;
    if (i < v.size() && v[i] == '.') {
        ++i;
        std::size_t minorDigits = 0;
        for (; i < v.size() && v[i] >= '0' && v[i] <= '9' && minorDigits < 9; ++i, ++minorDigits)
            minor = minor * 10 + (v[i] - '0');
    }
    info.versionMajor = static_cast<int>(major);
    info.versionMinor = static_cast<int>(minor);
}

// StdHW and StdVW lead their snap lists (the UFO has no field of their own); a value the
// list repeats later is kept once.
void MergeStdWidths(std::vector<float>& snaps) {
    if (snaps.size() < 2) return;
    const float first = snaps.front();
    // Only repeats of the first value go: 80, 76, 80, 92 becomes 80, 76, 92. The search starts
    // after the front so that the front itself stays.
    snaps.erase(std::remove(snaps.begin() + 1, snaps.end(), first), snaps.end());
}

std::string StemText(const char* kind, int pos, int width) {
    return std::string(kind) + " " + std::to_string(pos) + " " + std::to_string(width);
}

// The hint sets of a glyph from its stems and its hint map: (point the set starts at,
// stems); without a map one set holds every stem from the first point.
void BuildHintSets(const RawGlyph& g, std::vector<std::pair<int, HintSet>>& sets) {
    std::vector<std::pair<int, int>> hh, vh;   // as the charstring states them: position, width
    for (std::size_t i = 0; i + 4 <= g.hHints.size(); i += 4) {
        const int pos = I16(g.hHints, i), width = I16(g.hHints, i + 2);
        // The stored position counts downwards, and the result is the stem's lower edge: top 700,
        // topOffset 0, position 0 and width 20 give 680, a stem from 680 to 700.
        hh.push_back({g.top - g.topOffset - pos - width, width});
    }
    for (std::size_t i = 0; i + 4 <= g.vHints.size(); i += 4)
        vh.push_back({I16(g.vHints, i) + g.left, I16(g.vHints, i + 2)});
    if (hh.empty() && vh.empty()) return;
    struct Stems {
        int point = 0;
        std::vector<std::pair<int, int>> h, v;
    };
    std::vector<Stems> raw;
    if (g.hintMap.empty()) {
        raw.push_back({0, hh, vh});
    } else {
        // Entries are pairs of 16-bit values. A first value of 0 opens a set at point b, with
        // 0xF000 meaning the start; 0x1000 and 0x1100 add horizontal or vertical stem b, counted
        // from 1. So (0, 0xF000), (0x1000, 1), (0, 5), (0x1100, 2) give a set from the start with
        // the first horizontal stem, and one from point 5 with the second vertical stem.
        for (std::size_t i = 0; i + 4 <= g.hintMap.size(); i += 4) {
            const std::uint16_t a = U16(g.hintMap, i), b = U16(g.hintMap, i + 2);
            if (a == 0) {
                raw.push_back({b == 0xF000 ? 0 : static_cast<int>(b), {}, {}});
            } else if (raw.empty()) {
                // A stem listed before any set has been opened belongs to none and is skipped.
                continue;
            } else if (a == 0x1000 && b >= 1 && b <= hh.size()) {
                raw.back().h.push_back(hh[b - 1u]);
            } else if (a == 0x1100 && b >= 1 && b <= vh.size()) {
                raw.back().v.push_back(vh[b - 1u]);
            }
        }
    }
    int n = 0;
    for (Stems& s : raw) {
        // std::unique removes only neighbouring duplicates, so the stems must be sorted first.
        std::sort(s.h.begin(), s.h.end());
        s.h.erase(std::unique(s.h.begin(), s.h.end()), s.h.end());
        std::sort(s.v.begin(), s.v.end());
        s.v.erase(std::unique(s.v.begin(), s.v.end()), s.v.end());
        HintSet set;
        char tagText[24];
        // Tags count up in map order and are unique within the glyph, which is how a set is later
        // matched to the point carrying its tag.
        std::snprintf(tagText, sizeof tagText, "hintSet%04d", n++);
        set.pointTag = tagText;
        for (const auto& [pos, width] : s.h) set.stems.push_back(StemText("hstem", pos, width));
        for (const auto& [pos, width] : s.v) set.stems.push_back(StemText("vstem", pos, width));
        sets.push_back({s.point, std::move(set)});
    }
}

// Excludes 0, which also means "no code" here, and the surrogate range D800 to DFFF.
bool ValidCodePoint(std::uint32_t c) { return c > 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

bool ReadExchangeFont(const std::string& path, Font& font, std::string& error, std::vector<std::string>& warnings) {
    ExchangeReader reader(path);
    if (!reader.IsOpen()) {
        error = "cannot open " + path;
        return false;
    }
    if (!reader.ReadHeader()) {
        error = path + " is not an exchange file";
        return false;
    }
    std::map<int, RawSubr> subrs;
    std::vector<RawGlyph> raw;
    std::vector<std::pair<int, int>> kernSlots;
    std::vector<int> kernAmounts;
    bool inGlyph = false, inSubr = false, ended = false;
    RawSubr subr;
    int subrNumber = -1;
    std::string p;
    std::uint16_t t = 0;
    std::uint32_t length = 0;
    while (reader.ReadRecordHeader(t, length)) {
        if (t == tag::End) {
            ended = true;
            break;
        }
        // Larger records are skipped unread; this also guarantees that the length fits the 16-bit
        // argument of ReadData below.
        if (length > 0xFFF0) {
            if (!reader.SkipData(length)) break;
            continue;
        }
        p.resize(length);
        // A failed read or skip leaves the loop with ended still false, so a truncated file is
        // reported after it.
        if (!reader.ReadData(p.data(), static_cast<std::uint16_t>(length))) break;
        switch (t) {
            case tag::GlyphBegin: inGlyph = true; raw.emplace_back(); continue;
            case tag::GlyphEnd: inGlyph = false; continue;
            case tag::SubrBegin: inSubr = true; subr = RawSubr{}; subrNumber = -1; continue;
            case tag::SubrEnd:
                // A subroutine without a number is discarded, and a repeated number replaces the
                // earlier one. The moved-from subr is reset at the next SubrBegin.
                if (inSubr && subrNumber >= 0) subrs[subrNumber] = std::move(subr);
                inSubr = false;
                continue;
            default: break;
        }
        // Tested before inGlyph, so the points of a subroutine opened inside a glyph do not
        // overwrite the glyph's own.
        if (inSubr) {
            if (t == tag::SubrNumber) subrNumber = U16(p, 0);
            else if (t == tag::SubrDx) subr.dx = I16(p, 0);
            else if (t == tag::SubrDy) subr.dy = I16(p, 0);
            else if (t == tag::Points) subr.points = PointsOf(p);
        } else if (inGlyph) {
            RawGlyph& g = raw.back();
            switch (t) {
                case tag::GlyphSlot: g.slot = U16(p, 0); break;
                case tag::GlyphName: g.name = Text(p); break;
                case tag::GlyphCode: g.code = HexCode(Text(p)); break;
                case tag::Advance: g.advance = I16(p, 0); break;
                case tag::Top: g.top = I16(p, 0); break;
                case tag::Left: g.left = I16(p, 0); break;
                case tag::TopOffset: g.topOffset = I16(p, 0); break;
                case tag::Points: g.points = PointsOf(p); break;
                case tag::HHints: g.hHints = p; break;
                case tag::VHints: g.vHints = p; break;
                case tag::HintMap: g.hintMap = p; break;
                case tag::Composite:
                    // Two parts of 26 bytes, each with its slot at offset 24: bytes 24 and 50. The
                    // accent's offsets are the floats at 42 and 46; the base is always placed at
                    // (0, 0).
                    if (p.size() == 52) {
                        g.composite = true;
                        g.baseSlot = U16(p, 24);
                        g.accentSlot = U16(p, 50);
                        g.accentDx = F32(p, 26 + 16);
                        g.accentDy = F32(p, 26 + 20);
                    }
                    break;
                default: break;
            }
        } else if (t == tag::KernPair && p.size() == 6) {
            // kernSlots and kernAmounts run in parallel and must grow together.
            kernSlots.push_back({U16(p, 0), U16(p, 2)});
            kernAmounts.push_back(I16(p, 4));
        } else {
            ReadInfo(t, p, font.info);
        }
    }
    if (!ended) {
        error = path + ": the file ends before its end record";
        return false;
    }
    SplitVersion(font.info);
    // Has to wait for the end of the records, since the standard widths and snap lists may come in
    // any order.
    MergeStdWidths(font.info.stemSnapH);
    MergeStdWidths(font.info.stemSnapV);

    // Glyph names: the first glyph of a name keeps it; a later one is named NAME#2, ...
    std::unordered_map<std::string, int> nameCount;
    // Maps a slot to an index in font.glyphs, not in raw, because nameless glyphs are left out and
    // shift the positions.
    std::unordered_map<int, std::size_t> bySlot;
    long missingCalls = 0, oddPoints = 0;
    font.glyphs.reserve(raw.size());
    for (const RawGlyph& g : raw) {
        Glyph out;
        out.name = XmlSafeText(g.name);
        if (out.name.empty()) {
            warnings.push_back("a glyph without a name (slot " + std::to_string(g.slot) + ") is left out");
            continue;
        }
        // The count before this glyph decides: 0 keeps the name, 1 gives "NAME#2", 2 gives
        // "NAME#3".
        if (const int seen = nameCount[out.name]++; seen > 0) {
            out.postscriptName = out.name;
            out.name += "#" + std::to_string(seen + 1);
            warnings.push_back("glyph name " + out.postscriptName + " given twice: the second is " + out.name);
        } else if (out.name != g.name) {
            // The name was changed to suit XML, so the original is kept beside it.
            out.postscriptName = g.name;
        }
        out.slot = g.slot;
        out.advance = g.advance;
        if (ValidCodePoint(g.code)) out.unicodes.push_back(g.code);
        for (std::uint32_t c : UnicodeValuesOfName(g.name))
            if (std::find(out.unicodes.begin(), out.unicodes.end(), c) == out.unicodes.end()) out.unicodes.push_back(c);

        std::vector<std::pair<int, HintSet>> sets;
        BuildHintSets(g, sets);
        std::vector<std::pair<int, std::string>> starts;
        for (const auto& [point, set] : sets) starts.push_back({point, set.pointTag});
        // Stable, so sets starting at the same point keep their map order and the later one wins
        // in the walker.
        std::stable_sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        OutlineWalker walker(subrs, g.top, missingCalls, oddPoints);
        walker.glyph(g.points, starts);
        out.contours = walker.take();
        // Only the sets whose tags reached a point apply to anything.
        std::unordered_set<std::string> placed;
        for (const Contour& c : out.contours)
            for (const Point& pt : c.points)
                if (!pt.name.empty()) placed.insert(pt.name);
        for (auto& [point, set] : sets)
            if (placed.count(set.pointTag)) out.hintSets.push_back(std::move(set));
        if (g.composite) {
            // The base holds the slot number as text for now; the loop after this one replaces it
            // with a glyph name.
            out.components.push_back({std::to_string(g.baseSlot), 0, 0});
            out.components.push_back({std::to_string(g.accentSlot), g.accentDx, g.accentDy});
        }
        // The first glyph in a slot keeps it. Both indexes are taken before push_back, when size()
        // is the position the glyph is about to get.
        if (g.slot >= 0 && !bySlot.count(g.slot)) bySlot[g.slot] = font.glyphs.size();
        font.byName[out.name] = font.glyphs.size();
        font.glyphs.push_back(std::move(out));
    }
    // Components name their glyphs; a component whose slot no glyph holds is left out.
    for (Glyph& g : font.glyphs) {
        std::vector<Component> named;
        for (Component& c : g.components) {
            auto it = bySlot.find(std::stoi(c.base));
            // A component that refers to its own glyph is left out as well, since it could never
            // be resolved to an outline.
            if (it == bySlot.end() || &font.glyphs[it->second] == &g) {
                warnings.push_back(g.name + ": component in slot " + c.base + " is not in the file");
                continue;
            }
            c.base = font.glyphs[it->second].name;
            named.push_back(std::move(c));
        }
        g.components = std::move(named);
    }
    // The file's amounts are those the host adds to the advance, so kerning.plist takes them
    // negated; a font whose FontMatrix[0] is below 0.0015 has them in thousandths of the em
    // still (the file converts only larger matrices), so they are brought to font units.
    const double toUnits = font.info.matrix0 < 0.0015f ? 1.0 / (1000.0 * static_cast<double>(font.info.matrix0)) : 1.0;
    long unnamed = 0;
    for (std::size_t i = 0; i < kernSlots.size(); ++i) {
        auto a = bySlot.find(kernSlots[i].first), b = bySlot.find(kernSlots[i].second);
        if (a == bySlot.end() || b == bySlot.end()) {
            ++unnamed;
            continue;
        }
        // The clamp keeps the rounded value within an int even when a tiny matrix makes the factor
        // huge.
        const double units = std::clamp(-kernAmounts[i] * toUnits, -1e6, 1e6);
        const int amount = static_cast<int>(std::lround(units));
        font.kerning.push_back({font.glyphs[a->second].name, font.glyphs[b->second].name, amount});
    }
    // Counted over the whole font and reported in one line, instead of one warning for each pair.
    if (unnamed > 0)
        warnings.push_back(std::to_string(unnamed) + " kern pairs name a slot that no glyph holds: left out");
    if (missingCalls > 0)
        warnings.push_back(std::to_string(missingCalls) + " calls of subroutines that are not in the file: nothing drawn for them");
    if (oddPoints > 0) warnings.push_back(std::to_string(oddPoints) + " points of an unexpected kind or order");
    return true;
}

}  // namespace wxr::ufo
