#include "model/job.h"

#include <cstring>

#include "model/text.h"

namespace wxr {

void ImportJob::SetError(std::int16_t code, std::string_view text) {
    ErrorCode = code;
    ErrorText = CutChars(text, kErrorTextChars);
}

void ImportJob::setResultPath(std::string_view p) {
    ResultPath.fill(0);
    std::size_t n = std::min(p.size(), kResultPathSize - 1);
    if (n > 0) std::memcpy(ResultPath.data(), p.data(), n);
}

}  // namespace wxr
