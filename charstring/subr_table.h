// The SubrTable as the interpreter and the builders look subroutines up in it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "charstring/outline_builder.h"
#include "model/job.h"

namespace wxr {

// The SubrEntry of number n, or nullptr outside the SubrTable.
inline SubrEntry* SubrAt(ImportJob& job, std::int32_t n) {
    if (n < 0 || !WithinList(job.font.subrs, static_cast<std::size_t>(n))) return nullptr;
    return job.font.subrs.data() + n;
}
// A callsubr of number n runs subroutine e (SubrAt(job, n)): n lies between 0 and
// kSubrCallReach past the declared count and has an entry; any other only drops its number.
bool CallableSubr(const ImportJob& job, std::int32_t n, const SubrEntry* e);
// n is the standard subroutine 3, which only returns: a hint replacement through it leaves
// the new stems to the charstring that goes on after the call.
bool IsEmptySubr3(const ImportJob& job, std::int32_t n);

}  // namespace wxr
