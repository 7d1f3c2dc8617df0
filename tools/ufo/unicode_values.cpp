#include "tools/ufo/unicode_values.h"

namespace wxr::ufo {

namespace {

bool UpperHex(std::string_view s, std::uint32_t& value) {
    value = 0;
    for (char c : s) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return !s.empty();
}

bool Scalar(std::uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

std::vector<std::uint32_t> UnicodeValuesOfName(std::string_view name) {
    std::uint32_t v = 0;
    // "uni" with one group of four digits; more groups name a sequence, not one character.
    if (name.size() == 7 && name.substr(0, 3) == "uni" && UpperHex(name.substr(3), v) && Scalar(v)) return {v};
    if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u' && UpperHex(name.substr(1), v) && Scalar(v)) return {v};
    return {};
}

}  // namespace wxr::ufo
