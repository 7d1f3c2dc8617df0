#include "charstring/interpreter.h"

#include "charstring/charstring_run.h"

namespace wxr {

bool InterpretCharstring(CharstringContext& context, OutlineBuilder& builder, std::span<const std::uint8_t> bytes) {
    return InterpretWith(context, builder, bytes);
}

bool IsStandardSubr(std::int16_t lenIV, const std::uint8_t* cs, std::uint16_t length, int subr) {
    switch (subr) {
    case 0: return Matches(lenIV, cs, length, kStdSubr0, sizeof kStdSubr0);
    case 1: return Matches(lenIV, cs, length, kStdSubr1, sizeof kStdSubr1);
    case 2: return Matches(lenIV, cs, length, kStdSubr2, sizeof kStdSubr2);
    case 3: return Matches(lenIV, cs, length, kStdSubr3, sizeof kStdSubr3);
    default: return false;
    }
}

bool IsStandardHintSubr(std::int16_t lenIV, const std::uint8_t* cs, std::uint16_t length) {
    return Matches(lenIV, cs, length, kStdHintSubr, sizeof kStdHintSubr);
}

bool ScanSubrStack(CharstringContext& ctx, std::int16_t subr, const std::uint8_t* bytes, std::uint16_t length) {
    std::int32_t stack[kStackSize + 1] = {};
    int depth = 0;
    bool dropped = false;
    auto lower = [&](int n) {
        depth -= n;
        if (depth < 0) dropped = true;
    };
    // Depths 1 to kStackSize hold their operand; the depth itself may go past them either way.
    auto valid = [](int d) { return static_cast<unsigned>(d - 1) < static_cast<unsigned>(kStackSize); };
    auto push = [&](std::int32_t value) {
        if (depth < 30000) ++depth;
        if (valid(depth)) stack[depth] = value;
    };
    bool flex = false;
    const std::uint8_t* p = bytes ? bytes + std::min<std::size_t>(ctx.skip(), length) : nullptr;
    const std::uint8_t* const end = bytes ? bytes + length : nullptr;
    while (p < end) {
        const std::uint8_t v = *p;
        if (static_cast<std::uint8_t>(v - 32) <= 246 - 32) {   // a one-byte number
            push(v - 139);
            ++p;
            continue;
        }
        if (v > 246) {
            std::int32_t value = 0;
            const std::size_t used = DecodeNumber(p, end, value);
            if (used == 0) break;
            push(value);
            p += used;
            continue;
        }
        if (v == 12) {
            if (end - p < 2) break;
            const std::uint8_t sub = p[1];
            switch (sub) {
            case 12:
                // div takes two operands and leaves their quotient, as the run computes it:
                // a later callsubr may read it as a subroutine number.
                if (valid(depth) && valid(depth - 1)) {
                    const std::int32_t a = stack[depth - 1], b = stack[depth];
                    stack[depth - 1] = b == 0 ? 0 : RoundHalfEven(static_cast<double>(a) / static_cast<double>(b));
                }
                lower(2);
                ++depth;
                break;
            case 16:
                // The flex start (0 1) or end (3 0) of other subroutines: the subroutine must
                // run inside the glyphs, like one that calls the standard subroutines 0 or 1.
                if (valid(depth) && valid(depth - 1)) {
                    const std::int32_t k = stack[depth - 1], m = stack[depth];
                    if ((k == 0 && m == 1) || (k == 3 && m == 0)) flex = true;
                }
                lower(2);
                break;
            default: lower(EscapeOperands(sub)); break;
            }
            if (flex) break;
            p += 2;
            continue;
        }
        if (v == 10) {   // callsubr
            const bool known = valid(depth);
            const std::int16_t n = known ? static_cast<std::int16_t>(stack[depth]) : -1;
            const SubrEntry* e = SubrAt(ctx, n);
            if (known && CallableSubr(ctx, n, e)) {
                if ((e->flags & sf::StdSubr) && (n == 0 || n == 1)) {
                    flex = true;
                    break;
                }
                lower(e->flags & sf::StdHintSubr ? 2 : 1);
            } else {
                lower(1);
            }
        } else if (kOperands[v] < 0) {
            UnknownOperator(ctx, v, subr);
            break;
        } else {
            lower(kOperands[v]);   // the moves, hsbw and sbw only lower the depth here
        }
        ++p;
    }
    ctx.scratch->cs.hintSubrActive = false;
    return flex || dropped;
}

}  // namespace wxr
