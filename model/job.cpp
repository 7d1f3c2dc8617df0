#include "model/job.h"

#include <cstring>

#include "resources/strings.h"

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

std::string CommandName(std::uint8_t command, std::uint8_t second) {
    if (command >= 32) return std::to_string(command);
    std::string_view name;
    if (command == 12) {
        if (second <= 33) name = LoadString(8840 + second);
    } else if (command >= 1) {
        name = LoadString(8800 + command);
    }
    return name.empty() ? std::string("UNKNOWN") : std::string(name);
}

}  // namespace wxr
