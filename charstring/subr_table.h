// The SubrTable as the interpreter and the builders look subroutines up in it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "charstring/charstring_context.h"
#include "charstring/outline_builder.h"
#include "model/job.h"

namespace wxr {

// The SubrEntry of number n, or nullptr outside the SubrTable.
inline SubrEntry* SubrAt(FontTables& font, std::int32_t n) {
    if (n < 0 || !WithinList(font.subrs, static_cast<std::size_t>(n))) return nullptr;
    return font.subrs.data() + n;
}
inline SubrEntry* SubrAt(const CharstringContext& ctx, std::int32_t n) { return SubrAt(*ctx.font, n); }
// A callsubr of number n runs subroutine e (SubrAt(ctx, n)): n lies between 0 and
// kSubrCallReach past the declared count and has an entry; any other only drops its number.
inline bool CallableSubr(const CharstringContext& ctx, std::int32_t n, const SubrEntry* e) {
    return e != nullptr && n >= 0 && n <= ctx.subrsCount + kSubrCallReach;
}
// n is the standard subroutine 3, which only returns: a hint replacement through it leaves
// the new stems to the charstring that goes on after the call.
inline bool IsEmptySubr3(const FontTables& font, std::int32_t n) {
    return n == 3 && font.subrs.size() > 3 && (font.subrs[3].flags & sf::StdSubr) != 0;
}
inline bool IsEmptySubr3(const CharstringContext& ctx, std::int32_t n) { return IsEmptySubr3(*ctx.font, n); }

}  // namespace wxr
