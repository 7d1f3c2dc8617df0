// The charstring run: the decoding loop of the interpreter as a template on the builder's
// type, made in interpreter.cpp for any OutlineBuilder (virtual calls), and in
// builder_runs.cpp for the two builders' own final types (direct calls). Knows the builders
// by their interface only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <string>

#include "charstring/flex.h"
#include "charstring/interpreter.h"
#include "charstring/outline_builder.h"
#include "charstring/subr_table.h"
#include "model/job.h"
#include "resources/strings.h"

namespace wxr {
// Each file that runs charstrings has the run of its own, so that the compiler treats it as
// that file's (and inlines its steps into the loop as it did in one file).
namespace {

inline constexpr int kStackSize = 40;
// Pasting is bounded like a call stack: at most this many pasted subroutines open at
// once, and at most kMaxRunCost tokens run and bytes pasted in one run. A subroutine that
// calls itself, or a tree of calls that grows without end, stops with the overflow error.
inline constexpr int kMaxPasteDepth = 16;
inline constexpr std::size_t kMaxRunCost = 262144;
// Where the charstring's bytes are placed in the workBuffer (positions from 1): a glyph
// leaves room in front of it for the subroutines pasted into it, a subroutine (converted
// only while subroutines are kept, so nothing is pasted into it) starts at the first position.
inline constexpr std::size_t kGlyphStart = 16384;
inline constexpr std::size_t kSubrStart = 1;

// The operands each operator takes from the stack, for the run and for ScanSubrStack;
// -1: no operator of that code. callsubr (10) and escape (12) are read on their own.
inline constexpr std::int8_t kOperands[32] = {
    -1, 2, -1, 2, 1, 2, 1, 1,    // -, hstem, -, vstem, vmoveto, rlineto, hlineto, vlineto
    6, 0, 1, 0, 0, 2, 0, -1,     // rrcurveto, closepath, callsubr, return, escape, hsbw, endchar, -
    -1, -1, -1, -1, -1, 2, 1, -1,  // -, -, -, -, -, rmoveto, hmoveto, -
    -1, -1, -1, -1, -1, -1, 4, 4,  // -, ..., vhcurveto, hvcurveto
};
// The operands of the escape operators 12 n: vstem3, hstem3, seac, sbw, div,
// callothersubr; every other (dotsection, pop, setcurrentpoint, ...) takes none.
constexpr int EscapeOperands(std::uint8_t sub) {
    switch (sub) {
    case 1: case 2: return 6;
    case 6: return 5;
    case 7: return 4;
    case 12: case 16: return 2;
    default: return 0;
    }
}
// A long run looks at the Cancel button after this many tokens.
inline constexpr std::size_t kPollEvery = 4096;

inline constexpr std::uint8_t kStdSubr0[] = {0x8E, 0x8B, 0x0C, 0x10, 0x0C, 0x11, 0x0C, 0x11, 0x0C, 0x21, 0x0B};
inline constexpr std::uint8_t kStdSubr1[] = {0x8B, 0x8C, 0x0C, 0x10, 0x0B};
inline constexpr std::uint8_t kStdSubr2[] = {0x8B, 0x8D, 0x0C, 0x10, 0x0B};
inline constexpr std::uint8_t kStdSubr3[] = {0x0B};
inline constexpr std::uint8_t kStdHintSubr[] = {0x8C, 0x8E, 0x0C, 0x10, 0x0C, 0x11, 0x0A, 0x0B};

inline bool Matches(std::int16_t lenIV, const std::uint8_t* cs, std::uint16_t length, const std::uint8_t* pat,
                    std::size_t n) {
    const std::size_t skip = lenIV > 0 ? static_cast<std::size_t>(lenIV) : 0;
    if (!cs || length < skip + n) return false;
    return std::memcmp(cs + skip, pat, n) == 0;
}

// Nearest integer, halfway cases to the even neighbour, held in the 32-bit range.
inline std::int32_t RoundHalfEven(double q) {
    if (std::isnan(q)) return 0;
    double f = std::floor(q);
    double diff = q - f;
    double r = diff > 0.5 ? f + 1 : diff < 0.5 ? f : (std::fmod(f, 2.0) == 0 ? f : f + 1);
    if (r > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (r < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

inline std::string Hex2(std::uint8_t v) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", v);
    return buf;
}

inline void UnknownOperator(const CharstringContext& ctx, std::uint8_t v, std::int16_t index) {
    std::string text(LoadString(err::UnexpectedCommand, ctx.language));
    text += Hex2(v);
    if (ctx.scratch->cs.glyphMode) {
        text += ") in char ";
        text += ctx.scratch->cs.glyphName.view();
    } else {
        text += ") in subr ";
        text += std::to_string(index);
    }
    ctx.status->failStrict(err::UnexpectedCommand, text);
}

// Decodes the number token at p (*p >= 32, p < end) into value; returns the bytes it
// takes, or 0 when they run past end.
[[gnu::always_inline]] inline std::size_t DecodeNumber(const std::uint8_t* p, const std::uint8_t* end,
                                                       std::int32_t& value) {
    const std::int32_t v = p[0];
    if (v <= 246) {
        value = v - 139;
        return 1;
    }
    if (v <= 254) {
        if (end - p < 2) return 0;
        const std::int32_t b = p[1];
        value = v <= 250 ? (v - 247) * 256 + b + 108 : -(v - 251) * 256 - b - 108;
        return 2;
    }
    if (end - p < 5) return 0;
    const std::uint32_t u = (std::uint32_t{p[1]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 8) |
                            std::uint32_t{p[4]};
    value = static_cast<std::int32_t>(u);
    return 5;
}

// The cost at which a run next looks at its bounds: the next multiple of kPollEvery above
// cost (a poll), or the first cost past kMaxRunCost (the overflow), whichever comes first.
constexpr std::size_t NextCheck(std::size_t cost) {
    return std::min((cost / kPollEvery + 1) * kPollEvery, kMaxRunCost + 1);
}
static_assert(kMaxRunCost % kPollEvery == 0);

// Where a run finds its bytes: it decodes w[first .. last] (the charstring past its lenIV
// bytes). Messages give the place pos of a byte w[pos] as its workBuffer position,
// pos + bias. Only a run in the workBuffer (bias 0) pastes subroutines.
struct RunBytes {
    const std::uint8_t* w;
    std::size_t first;
    std::size_t last;
    std::size_t bias;
    bool paste;
};

// A run with a builder of type Builder: with the glyph builder's own (final) type its
// calls are direct, with OutlineBuilder they go through its virtual table.
template <class Builder>
class Run {
public:
    Run(CharstringContext& ctx, Builder& b, const RunBytes& bytes)
        : ctx_(ctx), status_(*ctx.status), cs_(ctx.scratch->cs), b_(b), index_(b.Index()), w_(bytes.w), first_(bytes.first),
          last_(bytes.last), bias_(bytes.bias), paste_(bytes.paste) {
        mode_ = ctx.policy->hints;
    }

    // One pass over the tokens. The place, the depth and the tokens left before the next
    // look at the bounds live in locals here; the members get them only around a callsubr
    // and at the end.
    void Decode() {
        if (status_.failed()) return;
        const std::uint8_t* p = w_ + std::min(first_, last_ + 1);
        const std::uint8_t* const end = w_ + last_ + 1;
        std::ptrdiff_t budget = Budget();
        // The token counter (16 bits, raised by every token) runs with the budget, which
        // every token lowers: while a token runs the counter is tokenBase - budget - 1. The
        // base moves only where the budget jumps or the counter is set.
        std::ptrdiff_t tokenBase = cs_.tokenCounter + budget;
        const auto counter = [&] { return static_cast<std::int16_t>(tokenBase - budget - 1); };
        const auto setCounter = [&](std::int16_t t) { tokenBase = t + budget + 1; };
        std::ptrdiff_t depth = depth_;
        // Operand i (0-based, bottom to top) of the top n, as a 16-bit number.
        const auto arg = [&](std::ptrdiff_t n, std::ptrdiff_t i) {
            return static_cast<std::int16_t>(stack_[depth - n + 1 + i]);
        };
        // The operator at `at` takes n operands: false, with the error, when fewer are there.
        const auto has = [&](std::ptrdiff_t n, std::uint8_t op, std::uint8_t sub, const std::uint8_t* at) {
            if (depth >= n) [[likely]] return true;
            StackEmpty(op, sub, at);
            return false;
        };
        while (p < end) {
            if (--budget == 0) {
                const std::ptrdiff_t fresh = Checkpoint(p);
                if (fresh < 0) break;
                tokenBase += fresh;
                budget = fresh;
            }
            const std::uint8_t v = *p;
            // A number: nothing here can fail the job but the stack's bound.
            if (static_cast<std::uint8_t>(v - 32) <= 246 - 32) {   // one byte, the most frequent token
                if (depth >= kStackSize) {
                    ctx_.fail(err::StackOverflow);
                    break;
                }
                stack_[++depth] = v - 139;
                ++p;
                continue;
            }
            if (v > 246) {
                std::int32_t value = 0;
                const std::size_t used = DecodeNumber(p, end, value);
                if (used == 0) break;   // a number cut by the end
                if (depth >= kStackSize) {
                    ctx_.fail(err::StackOverflow);
                    break;
                }
                stack_[++depth] = value;
                p += used;
                continue;
            }
            const std::uint8_t* next = p + 1;
            switch (v & 31) {   // v < 32: one table for every code
            case 1:  // hstem
            case 3:  // vstem
                if (!has(2, v, 0, p)) break;
                b_.AddHint(arg(2, 0), arg(2, 1), v == 1 ? HintKind::Horizontal : HintKind::Vertical);
                depth -= 2;
                break;
            case 4:  // vmoveto
                if (!has(1, v, 0, p)) break;
                Step(0, arg(1, 0));
                depth -= 1;
                Move();
                break;
            case 5:  // rlineto
                if (!has(2, v, 0, p)) break;
                {
                    const std::int16_t dx = arg(2, 0), dy = arg(2, 1);
                    depth -= 2;
                    Step(dx, dy);
                    if (dx != 0 || dy != 0) Line();
                }
                break;
            case 6:  // hlineto
            case 7:  // vlineto
                if (!has(1, v, 0, p)) break;
                {
                    const std::int16_t d = arg(1, 0);
                    depth -= 1;
                    if (v == 6) Step(d, 0);
                    else Step(0, d);
                    if (d != 0) Line();
                }
                break;
            case 8:  // rrcurveto
                if (!has(6, v, 0, p)) break;
                Curve(arg(6, 0), arg(6, 1), arg(6, 2), arg(6, 3), arg(6, 4), arg(6, 5));
                depth -= 6;
                break;
            case 9:  // closepath
                b_.Closepath();
                break;
            case 10:  // callsubr
                if (!has(1, v, 0, p)) break;
                {
                    depth_ = depth;
                    cost_ = Cost(budget);
                    tokens_ = counter();
                    next = w_ + Callsubr(static_cast<std::size_t>(p - w_));
                    depth = depth_;
                    // A paste may take the cost past the next check: the one after it is then
                    // the next multiple of kPollEvery (or the bound) above the cost.
                    if (cost_ >= checkAt_) checkAt_ = NextCheck(cost_);
                    const std::ptrdiff_t before = budget;
                    budget = Budget();
                    tokenBase += budget - before;
                }
                break;
            case 11:  // return
                if (cs_.hintSubrActive) --cs_.pasteDepth;
                if (cs_.hintSubrActive && paste_ && cs_.pasteDepth == 0) cs_.hintSubrActive = false;
                break;
            case 12:  // escape
                {
                    if (end - p < 2) {   // cut by the end: the run ends here
                        next = end;
                        break;
                    }
                    const std::uint8_t sub = p[1];
                    next = p + 2;
                    if (!has(EscapeOperands(sub), 12, sub, p + 1)) break;
                    switch (sub) {
                    case 1:  // vstem3
                    case 2:  // hstem3
                        {
                            const std::int16_t a[6] = {arg(6, 0), arg(6, 1), arg(6, 2), arg(6, 3), arg(6, 4), arg(6, 5)};
                            depth -= 6;
                            const HintKind k = sub == 1 ? HintKind::Vertical : HintKind::Horizontal;
                            for (int i = 0; i < 6 && !status_.failed(); i += 2) b_.AddHint(a[i], a[i + 1], k);
                            b_.d.flags |= sub == 1 ? sf::HasVStem3 : sf::HasHStem3;
                        }
                        break;
                    case 6:  // seac
                        {
                            const std::int16_t a[5] = {arg(5, 0), arg(5, 1), arg(5, 2), arg(5, 3), arg(5, 4)};
                            depth -= 5;
                            if (ctx_.standardEncodingLoaded && ctx_.policy->seac) {
                                // Only a glyph becomes a composite; a subroutine keeps its outline.
                                if (cs_.glyphMode) cs_.glyphIsComposite = true;
                                b_.Seac(a[0], a[1], a[2], a[3], a[4], index_);
                            }
                        }
                        break;
                    case 7:  // sbw
                        b_.d.width = arg(4, 2);
                        pen_.x = arg(4, 0);
                        pen_.y = arg(4, 1);
                        cs_.sidebearingX = arg(4, 0);
                        b_.d.flags |= sf::HasWidth;
                        depth -= 4;
                        break;
                    case 12:  // div, from the full 32-bit operands
                        {
                            const std::int32_t a = stack_[depth - 1], b = stack_[depth];
                            // A division by zero gives 0.
                            stack_[depth - 1] =
                                b == 0 ? 0 : RoundHalfEven(static_cast<double>(a) / static_cast<double>(b));
                            depth -= 1;
                        }
                        break;
                    case 16:  // callothersubr: k and m leave the stack, the arguments stay
                        {
                            const std::int16_t k = arg(2, 0), m = arg(2, 1);
                            depth -= 2;
                            if (k == 1 && m == 3) {
                                setCounter(-3);
                            } else if (cs_.glyphMode && ((k == 0 && m == 1) || (k == 3 && m == 0))) {
                                // The flex calls themselves, wherever the glyph makes them: in
                                // its own bytes or in a pasted subroutine that does more first.
                                // (A subroutine that makes them is pasted, never run alone.)
                                if (m == 1) {
                                    flex_.Begin();
                                } else {
                                    if (flex_.Active()) pen_ = flex_.End(b_, status_);
                                    // The height and the end point are taken by the flex's end.
                                    depth -= std::min<std::ptrdiff_t>(3, depth);
                                }
                            }
                        }
                        break;
                    case 17:  // pop
                        if (counter() == -2) setCounter(-3);
                        break;
                    default:  // dotsection, setcurrentpoint and the rest: nothing
                        break;
                    }
                }
                break;
            case 13:  // hsbw
                if (!has(2, v, 0, p)) break;
                b_.d.width = arg(2, 1);
                cs_.sidebearingX = arg(2, 0);
                pen_.x = arg(2, 0);
                b_.d.flags |= sf::HasWidth;
                depth -= 2;
                break;
            case 14:  // endchar: decoding goes on to the end of the bytes
                break;
            case 21:  // rmoveto
                if (!has(2, v, 0, p)) break;
                Step(arg(2, 0), arg(2, 1));
                depth -= 2;
                Move();
                break;
            case 22:  // hmoveto
                if (!has(1, v, 0, p)) break;
                Step(arg(1, 0), 0);
                depth -= 1;
                Move();
                break;
            case 30:  // vhcurveto
                if (!has(4, v, 0, p)) break;
                Curve(0, arg(4, 0), arg(4, 1), arg(4, 2), arg(4, 3), 0);
                depth -= 4;
                break;
            case 31:  // hvcurveto
                if (!has(4, v, 0, p)) break;
                Curve(arg(4, 0), 0, arg(4, 1), arg(4, 2), 0, arg(4, 3));
                depth -= 4;
                break;
            default:   // 0, 2, 15 to 20 and 23 to 29: no operator has that code
                UnknownOperator(ctx_, v, index_);
                break;
            }
            p = next;
            if (status_.failed()) break;
        }
        depth_ = depth;
        cost_ = Cost(budget);
        cs_.tokenCounter = static_cast<std::int16_t>(tokenBase - budget);
        if (!status_.failed()) flex_.Abandon(b_, pen_, status_);   // a flex still open at the end
    }

private:
    std::int16_t Top() const { return static_cast<std::int16_t>(stack_[depth_]); }
    void Pop(std::ptrdiff_t n) { depth_ -= n; }

    // The run's cost as the budget left before checkAt_ tells it, and the budget from the cost.
    std::size_t Cost(std::ptrdiff_t budget) const { return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(checkAt_) - budget); }
    std::ptrdiff_t Budget() const { return static_cast<std::ptrdiff_t>(checkAt_) - static_cast<std::ptrdiff_t>(cost_); }
    // The cost reached checkAt_ at the token at p: past the bound the run stops with the
    // overflow error, at a multiple of kPollEvery it looks at the Cancel button. Returns
    // the budget to the next check, or -1 when the run stops.
    [[gnu::noinline]] std::ptrdiff_t Checkpoint(const std::uint8_t* p) {
        const std::size_t cost = checkAt_;
        if (cost > kMaxRunCost) {
            Overflow(p);
            return -1;
        }
        if (cost % kPollEvery == 0 && ctx_.poll()) return -1;
        checkAt_ = NextCheck(cost);
        return Budget(cost);
    }
    std::ptrdiff_t Budget(std::size_t cost) const { return static_cast<std::ptrdiff_t>(checkAt_ - cost); }

    // The stack holds fewer operands than the operator at lastPos takes.
    [[gnu::cold]] [[gnu::noinline]] void StackEmpty(std::uint8_t op, std::uint8_t sub, std::size_t lastPos) {
        std::string text(LoadString(err::StackEmpty, ctx_.language));
        text += CommandName(op, sub);
        text += " : ";
        text += std::to_string(index_);
        text += " ";
        text += std::to_string(lastPos + bias_);
        text += " ";
        text += std::to_string(w_[lastPos]);
        ctx_.fail(err::StackEmpty, text);
    }
    void StackEmpty(std::uint8_t op, std::uint8_t sub, const std::uint8_t* at) {
        StackEmpty(op, sub, static_cast<std::size_t>(at - w_));
    }
    bool Need(int n, std::uint8_t op, std::uint8_t sub, std::size_t lastPos) {
        if (depth_ >= n) [[likely]] return true;
        StackEmpty(op, sub, lastPos);
        return false;
    }

    // The paste bounds were passed: the run stops with the overflow error, telling where.
    [[gnu::cold]] [[gnu::noinline]] void Overflow(std::size_t lastPos) {
        std::string text(LoadString(err::StackOverflow, ctx_.language));
        text += " callsubr : ";
        text += std::to_string(index_);
        text += " ";
        text += std::to_string(lastPos + bias_);
        ctx_.fail(err::StackOverflow, text);
    }

    void Overflow(const std::uint8_t* at) { Overflow(static_cast<std::size_t>(at - w_)); }

    [[gnu::always_inline]] void Move() {
        if (flex_.Active()) flex_.RecordMove(pen_);
        else b_.AddPoint(pen_.x, pen_.y, pt::Move);
    }
    [[gnu::always_inline]] void Line() {
        flex_.Abandon(b_, pen_, status_);
        b_.AddPoint(pen_.x, pen_.y, pt::Line);
    }
    void Step(std::int16_t dx, std::int16_t dy) {
        pen_.x = static_cast<std::int16_t>(pen_.x + dx);
        pen_.y = static_cast<std::int16_t>(pen_.y + dy);
    }
    // The three points of a curve, each from the one before. A failed job ends the run, and
    // with it the pen: it is stored once, with the curve's end.
    [[gnu::always_inline]] void Curve(std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d, std::int16_t e, std::int16_t f) {
        flex_.Abandon(b_, pen_, status_);
        if (status_.failed()) return;
        std::int16_t x = static_cast<std::int16_t>(pen_.x + a), y = static_cast<std::int16_t>(pen_.y + b);
        b_.AddPoint(x, y, pt::Control1);
        if (status_.failed()) return;
        x = static_cast<std::int16_t>(x + c);
        y = static_cast<std::int16_t>(y + d);
        b_.AddPoint(x, y, pt::Control2);
        if (status_.failed()) return;
        x = static_cast<std::int16_t>(x + e);
        y = static_cast<std::int16_t>(y + f);
        pen_ = {x, y};
        b_.AddPoint(x, y, pt::CurveEnd);
    }

    // Pastes subroutine s so that its bytes end at p; the position to go on with, or 0
    // when nothing was pasted. Only a run in the workBuffer pastes (bias 0).
    std::size_t Paste(std::int32_t s, std::size_t p) {
        const SubrEntry* e = SubrAt(ctx_, s);
        if (!e) return 0;
        const std::size_t len = e->charstring.size();
        if (len <= ctx_.skip() || len >= p) return 0;
        // The pastes still open are those whose bytes end at p or after it.
        while (openPastes_ > 0 && pasteEnds_[openPastes_ - 1] < p) --openPastes_;
        cost_ += len;
        if (openPastes_ == kMaxPasteDepth || cost_ > kMaxRunCost) {
            Overflow(p);
            return 0;
        }
        pasteEnds_[openPastes_++] = p;
        std::memcpy(ctx_.scratch->workBuffer.data() + (p - len + 1), e->charstring.data(), len);
        return p - len + 1 + ctx_.skip();
    }

    void HintMarker() {
        b_.MarkHintSetStart();
        cs_.hintSubrActive = true;
        cs_.hintSubrPasted = true;
        cs_.inlineHintSet = false;
    }

    // A hint replacement through the empty subroutine 3: nothing is run for it, the stems
    // stated after it form the new set. Ignore leaves them to the glyph's one set, as it
    // leaves every stem the glyph states itself; Paste merges them there.
    void InlineReplacement() {
        if (mode_ == HintMode::Ignore) return;
        if (!paste_) {
            b_.HintReplace(index_, 3);
            return;
        }
        if (mode_ == HintMode::Paste) return;
        b_.MarkHintSetStart();
        cs_.hintSubrPasted = true;
        cs_.inlineHintSet = true;
    }

    // The callsubr at pos, its number on the stack (depth_ >= 1); tokens_ holds the token
    // counter. Returns the position to go on with.
    std::size_t Callsubr(std::size_t pos) {
        const std::int16_t n = Top();
        const std::size_t next = pos + 1;
        SubrEntry* e = SubrAt(ctx_, n);
        if (!CallableSubr(ctx_, n, e)) {
            Pop(1);
            return next;
        }
        if (tokens_ == -2 && IsEmptySubr3(ctx_, n)) {  // 3 1 3 callothersubr pop callsubr
            Pop(1);
            InlineReplacement();
            return next;
        }
        if (e->flags & sf::StdSubr) {
            if ((n == 0 || n == 1) && !cs_.glyphMode) {
                ctx_.fail(err::FlexInSubr, LoadString(err::FlexInSubr, ctx_.language));
                return next;
            }
            if (n == 1) {
                flex_.Begin();
            } else if (n == 0) {
                if (!Need(4, 10, 0, pos)) return next;
                if (flex_.Active()) pen_ = flex_.End(b_, status_);   // without an open flex the end draws nothing
                Pop(3);
            }
            Pop(1);
            return next;
        }
        if (tokens_ == -2) {  // subr 1 3 callothersubr pop callsubr
            if (mode_ == HintMode::Ignore) {
                Pop(1);
                return next;
            }
            if (!paste_) {
                b_.HintReplace(index_, n);
                Pop(1);
                return next;
            }
            if (mode_ != HintMode::Paste) HintMarker();
        }
        if (e->flags & sf::StdHintSubr) {  // h 4 callsubr
            Pop(1);
            if (!Need(1, 10, 0, pos)) return next;
            const std::int16_t h = Top();
            // The hint subroutine's own callsubr takes h: every form of the replacement
            // leaves the operands below it as they were.
            Pop(1);
            if (mode_ == HintMode::Ignore) return next;
            if (!paste_) {
                b_.HintReplace(index_, h);
                return next;
            }
            if (IsEmptySubr3(ctx_, h)) {   // 3 4 callsubr
                InlineReplacement();
                return next;
            }
            if (mode_ != HintMode::Paste) HintMarker();
            std::size_t at = Paste(h, pos);
            if (at == 0) return next;
            ++cs_.pasteDepth;
            return at;
        }
        Pop(1);
        if (!paste_) {
            if (e->flags & sf::Draws) flex_.Abandon(b_, pen_, status_);   // the call draws the subroutine's outline
            pen_ = b_.Callsubr(index_, n, pen_);
            return next;
        }
        std::size_t at = Paste(n, pos);
        if (at == 0) return next;
        if (cs_.hintSubrActive) ++cs_.pasteDepth;
        return at;
    }

    CharstringContext& ctx_;
    Diagnostics& status_;   // the context's, read after every operator
    InterpreterState& cs_;
    Builder& b_;
    std::int16_t index_;
    const std::uint8_t* w_;
    std::size_t first_;
    std::size_t last_;
    std::size_t bias_;
    bool paste_;
    HintMode mode_ = HintMode::Read;
    std::int32_t stack_[kStackSize + 1] = {};
    std::ptrdiff_t depth_ = 0;
    std::int16_t tokens_ = 0;                    // the token counter, for a callsubr
    Pen pen_;                                    // the current point
    Flex flex_;
    std::size_t cost_ = 0;                       // tokens run and bytes pasted
    std::size_t checkAt_ = NextCheck(0);         // the cost of the next look at the bounds
    std::size_t pasteEnds_[kMaxPasteDepth] = {}; // where each open paste ends
    int openPastes_ = 0;
};

inline void ResetState(InterpreterState& cs) {
    cs.sidebearingX = 0;
    cs.tokenCounter = 0;
    cs.hintSubrActive = false;
    cs.pasteDepth = 0;
    cs.hintSubrPasted = false;
    cs.inlineHintSet = false;
    cs.inlineSets.clear();
    cs.glyphIsComposite = false;
}


// InterpretCharstring with a builder of type Builder: the glyph builder's own (final) type
// makes the run's calls direct, OutlineBuilder sends them through its virtual table.
template <class Builder>
bool InterpretWith(CharstringContext& ctx, Builder& builder, std::span<const std::uint8_t> bytes) {
    InterpreterState& cs = ctx.scratch->cs;
    ResetState(cs);
    const std::int16_t index = builder.Index();
    const auto length = static_cast<std::uint16_t>(bytes.size());

    bool decode = !bytes.empty();
    if (!cs.glyphMode && decode) {
        if (IsStandardSubr(ctx.lenIV, bytes.data(), length, index)) {
            builder.d.flags |= sf::StdSubr;
            if (SubrEntry* e = SubrAt(ctx, index)) e->flags |= sf::StdSubr;
            decode = false;
        } else if (IsStandardHintSubr(ctx.lenIV, bytes.data(), length)) {
            builder.d.flags |= sf::StdHintSubr;
            decode = false;
        }
    }
    if (decode) {
        const std::size_t start = cs.glyphMode ? kGlyphStart : kSubrStart;
        const std::size_t first = ctx.skip();
        if (ctx.policy->pasteSubrs) {
            // Pasted subroutines go in front of the charstring: it is run from the workBuffer.
            std::vector<std::uint8_t>& work = ctx.scratch->workBuffer;
            if (work.size() < start + bytes.size()) work.resize(start + bytes.size(), 0);
            std::memcpy(work.data() + start, bytes.data(), bytes.size());
            Run<Builder>(ctx, builder, {work.data(), start + first, start + bytes.size() - 1, 0, true}).Decode();
        } else {
            // Nothing is pasted: the bytes are run where they are.
            Run<Builder>(ctx, builder, {bytes.data(), first, bytes.size() - 1, start, false}).Decode();
        }
    }
    const bool ok = !ctx.failed();
    if (ok && !cs.glyphIsComposite) builder.Write(index);
    cs.glyphIsComposite = false;
    return ok && !ctx.failed();
}

}  // namespace
}  // namespace wxr
