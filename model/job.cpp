/*
 * Stores the result path as zero-terminated text, clearing the array first so no old tail
 * survives.
 */
#include "model/job.h"

#include <algorithm>
#include <cstring>

namespace wxr {

void JobOutcome::setResultPath(std::string_view p) {
    ResultPath.fill(0);
    std::size_t n = std::min(p.size(), kResultPathSize - 1);
    if (n > 0) std::memcpy(ResultPath.data(), p.data(), n);
}

}  // namespace wxr
