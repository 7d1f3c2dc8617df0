// Charstrings written in the test, byte by byte, and a job set up to run them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/import_job.h"
#include "charstring/char_builder.h"
#include "charstring/interpreter.h"
#include "charstring/outline_builder.h"
#include "charstring/subr_builder.h"
#include "pipeline/charstring_site.h"
#include "pipeline/glyph_output.h"
#include "support/watched_builder.h"

namespace wxr::testing {

// Numbers and operators of the Type 1 charstring encoding.
struct Cs {
    // The bytes as the interpreter reads them, without the lenIV bytes, which withLenIV puts in
    // front when a run or store needs them.
    std::vector<std::uint8_t> b;
    // Picks the encoding by value: one byte for -107 to 107, two bytes out to 1131 either side of
    // zero, and five bytes beyond that. The length matters to tests that check byte positions or
    // pasting room.
    Cs& n(std::int32_t v) {
        if (v >= -107 && v <= 107) {
            b.push_back(static_cast<std::uint8_t>(v + 139));
        } else if (v >= 108 && v <= 1131) {
            // The first byte carries the high part and the second the low part. For 1131, 1131 -
            // 108 = 1023, which gives 247 + 3 = 250 and then 255.
            b.push_back(static_cast<std::uint8_t>(247 + (v - 108) / 256));
            b.push_back(static_cast<std::uint8_t>((v - 108) % 256));
        } else if (v <= -108 && v >= -1131) {
            // The magnitude is encoded here, so -1131 also works from 1023 and gives 254, 255,
            // while -108 gives 251, 0.
            b.push_back(static_cast<std::uint8_t>(251 + (-v - 108) / 256));
            b.push_back(static_cast<std::uint8_t>((-v - 108) % 256));
        } else {
            // The shifts work on the unsigned value, so a negative number yields its two's
            // complement bytes, highest first: -1 becomes 255 followed by four FF bytes.
            auto u = static_cast<std::uint32_t>(v);
            b.insert(b.end(), {255, static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
                               static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)});
        }
        return *this;
    }
    // Appends one byte unchecked, so tests also use it to write number bytes, unknown operators
    // and cut-off tokens.
    Cs& op(std::uint8_t o) { b.push_back(o); return *this; }
    Cs& esc(std::uint8_t o) { b.push_back(12); b.push_back(o); return *this; }
    Cs& raw(std::initializer_list<std::uint8_t> bytes) { b.insert(b.end(), bytes); return *this; }
    // Frequent operators.
    Cs& rmoveto(int dx, int dy) { return n(dx).n(dy).op(21); }
    Cs& rlineto(int dx, int dy) { return n(dx).n(dy).op(5); }
    Cs& hlineto(int dx) { return n(dx).op(6); }
    Cs& vlineto(int dy) { return n(dy).op(7); }
    Cs& hsbw(int sbx, int wx) { return n(sbx).n(wx).op(13); }
    Cs& hstem(int y, int dy) { return n(y).n(dy).op(1); }
    Cs& vstem(int x, int dx) { return n(x).n(dx).op(3); }
    Cs& callsubr(int s) { return n(s).op(10); }
    Cs& ret() { return op(11); }
    Cs& endchar() { return op(14); }
    // subr 1 3 callothersubr pop callsubr: hint replacement written inline.
    Cs& hintReplace(int s) { return n(s).n(1).n(3).esc(16).esc(17).op(10); }
};

namespace op {
constexpr std::uint8_t hstem = 1, vstem = 3, vmoveto = 4, rlineto = 5, hlineto = 6, vlineto = 7,
                       rrcurveto = 8, closepath = 9, callsubr = 10, ret = 11, hsbw = 13, endchar = 14,
                       rmoveto = 21, hmoveto = 22, vhcurveto = 30, hvcurveto = 31;
}
namespace esc {
constexpr std::uint8_t dotsection = 0, vstem3 = 1, hstem3 = 2, seac = 6, sbw = 7, div = 12,
                       callothersubr = 16, pop = 17, setcurrentpoint = 33;
}

// What the builder held right before its Write.
struct Captured {
    // Set by capture just before Write, so it stays false when a run stops with an error earlier.
    bool written = false;
    std::vector<OutlinePoint> points;    // 0-based copy of points 1..count
    BuilderData data;
    std::vector<std::uint16_t> hintMap;
    std::vector<Hint> hhints, vhints;
};

struct CsJob {
    ImportOptions options;
    FontHeader header;
    ImportJob job;
    CharstringScratch scratch;     // the runs' state and buffers
    // Built from job and scratch, so both must be declared before it: members are constructed in
    // declaration order.
    JobCharstringSite site{job, scratch};   // the runs' context and the glyph builder's site
    Captured last;

    explicit CsJob(int subrsCount = 20, int lenIV = 0) {
        job.setup.options = &options;
        job.setup.header = &header;
        job.program.lenIV = static_cast<std::int16_t>(lenIV);
        job.tables.glyphNames = std::make_unique<NameTable>();
        job.font.glyphs = std::make_unique<GlyphTable>();
        job.program.subrsCount = static_cast<std::int16_t>(subrsCount);
        // Subroutine numbers up to count + 11 are accepted by callsubr, so the table must reach
        // past the count. With 20 subroutines it has 36 entries and the highest accepted number,
        // 31, still fits.
        job.font.subrs.assign(static_cast<std::size_t>(subrsCount) + 16, SubrEntry{});
        // A glyph's bytes are placed from 16384, so half of this buffer lies in front of them as
        // room for pasted subroutines.
        scratch.workBuffer.assign(32768, 0);
        scratch.points.assign(820, OutlinePoint{});
        scratch.subrPoints.assign(820, OutlinePoint{});
        (*job.tables.glyphNames)[65].assign(std::string_view("A\0", 2));   // stored with its zero byte
    }

    // Keeps what the builder holds right before its Write.
    void capture(OutlineBuilder& b) {
        // The glyph and subroutine modes fill different point buffers, so the copy depends on the
        // glyphMode that glyph, glyphWith or subr set before the run.
        last.written = true;
        const bool glyph = scratch.cs.glyphMode;
        const auto& src = glyph ? scratch.points : scratch.subrPoints;
        // Entry 0 of the builder's array is unused, so point 1 becomes points[0] in the copy. The
        // hint lists below are shifted likewise, but the hint map starts at 0.
        last.points.assign(src.begin() + 1, src.begin() + 1 + b.d.pointCount);
        last.data = b.d;
        last.hintMap.assign(job.font.hintMap.begin(), job.font.hintMap.begin() + job.font.hintMapCount);
        last.hhints.assign(scratch.hhints.begin() + 1, scratch.hhints.begin() + 1 + scratch.hhintCount);
        last.vhints.assign(scratch.vhints.begin() + 1, scratch.vhints.begin() + 1 + scratch.vhintCount);
    }
    // Runs bytes with builder, watched.
    bool run(OutlineBuilder& builder, const std::vector<std::uint8_t>& bytes) {
        test::WatchedBuilder watched(builder, [this](OutlineBuilder& b) { capture(b); });
        return InterpretCharstring(site.context(), watched, bytes);
    }

    // Puts lenIV filler bytes in front of the charstring; a zero or negative lenIV adds none. With
    // lenIV 4, the first byte of c lands at index 4.
    std::vector<std::uint8_t> withLenIV(const Cs& c) const {
        std::vector<std::uint8_t> v(static_cast<std::size_t>(job.program.lenIV > 0 ? job.program.lenIV : 0), 0x5A);
        v.insert(v.end(), c.b.begin(), c.b.end());
        return v;
    }

    // Runs c as the glyph `name`.
    bool glyph(const Cs& c, const std::string& name = "A") {
        // Cleared first, so that a run that fails before Write cannot leave the previous run's
        // points to be compared.
        last = Captured{};
        scratch.cs.glyphMode = true;
        scratch.cs.glyphName.assign(name);
        CharOutlineBuilder builder(site.context(), site, 0);
        return run(builder, withLenIV(c));
    }
    // Runs c as the glyph `name` with `builder`, kept from glyph to glyph and started anew.
    bool glyphWith(CharOutlineBuilder& builder, const Cs& c, const std::string& name = "A") {
        last = Captured{};
        scratch.cs.glyphMode = true;
        scratch.cs.glyphName.assign(name);
        // The builder outlives one glyph here, so it must be restarted before the run, where glyph
        // makes a new one instead.
        builder.Start(0);
        return run(builder, withLenIV(c));
    }
    // Converts c as subroutine n.
    bool subr(int n, const Cs& c) {
        last = Captured{};
        scratch.cs.glyphMode = false;
        SubrOutlineBuilder builder(site.context(), static_cast<std::int16_t>(n));
        return run(builder, withLenIV(c));
    }
    // Stores c as the pasted charstring of subroutine n.
    void store(int n, const Cs& c) {
        auto& e = job.font.subrs[static_cast<std::size_t>(n)];
        e.charstring = withLenIV(c);
        e.length = static_cast<std::uint16_t>(e.charstring.size());
        // The entry may already hold another charstring, so the old marks go first. Storing other
        // bytes over standard subroutine 1 must leave StdSubr clear.
        e.flags &= static_cast<std::uint16_t>(~(sf::StdSubr | sf::StdHintSubr));
        if (IsStandardSubr(job.program.lenIV, e.charstring.data(), e.length, n)) e.flags |= sf::StdSubr;
        if (IsStandardHintSubr(job.program.lenIV, e.charstring.data(), e.length)) e.flags |= sf::StdHintSubr;
    }
    // The standard subroutines 0 to 3 and the standard hint subroutine as number 4.
    void storeStandardSubrs() {
        store(0, Cs{}.raw({0x8E, 0x8B, 0x0C, 0x10, 0x0C, 0x11, 0x0C, 0x11, 0x0C, 0x21, 0x0B}));
        store(1, Cs{}.raw({0x8B, 0x8C, 0x0C, 0x10, 0x0B}));
        store(2, Cs{}.raw({0x8B, 0x8D, 0x0C, 0x10, 0x0B}));
        store(3, Cs{}.raw({0x0B}));
        store(4, Cs{}.raw({0x8C, 0x8E, 0x0C, 0x10, 0x0C, 0x11, 0x0A, 0x0B}));
    }
    // When on, a called subroutine's bytes run inside the glyph; when off, the call is noted in
    // font.subrCalls. Set it before the run.
    void paste(bool on) { job.policy.pasteSubrs = on; }
    void hintMode(HintMode m) { job.policy.hints = m; }
};

}  // namespace wxr::testing

#include <ostream>
namespace wxr {
// These operators live in the namespace of OutlinePoint and Hint, so that gtest and std::vector
// comparisons find them by argument-dependent lookup.
inline bool operator==(const OutlinePoint& a, const OutlinePoint& b) {
    return a.x == b.x && a.y == b.y && a.type == b.type;
}
inline std::ostream& operator<<(std::ostream& o, const OutlinePoint& p) {
    return o << "(" << p.x << "," << p.y << " t" << int(p.type) << ")";
}
inline std::ostream& operator<<(std::ostream& o, const Hint& h) { return o << "[" << h.pos << " " << h.width << "]"; }
}  // namespace wxr
