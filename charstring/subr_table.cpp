/*
 * Answers whether a subroutine number may be called, and whether it is the empty subroutine 3,
 * from an ImportJob.
 */
#include "charstring/subr_table.h"

namespace wxr {

bool CallableSubr(const ImportJob& job, std::int32_t n, const SubrEntry* e) {
    return e != nullptr && n >= 0 && n <= job.program.SubrsCount + kSubrCallReach;
}

bool IsEmptySubr3(const ImportJob& job, std::int32_t n) {
    return n == 3 && job.font.subrs.size() > 3 && (job.font.subrs[3].flags & sf::StdSubr) != 0;
}

}  // namespace wxr
