// Weak stand-in for the host glyph-list lookup, so that the programs link until the
// encodings are in. A real definition anywhere in the core replaces it.
#include <string_view>
#include <vector>

#include "app/job.h"
#include "fontprog/encoding.h"

namespace wxr {

__attribute__((weak)) std::uint16_t LookupCode(const std::vector<CodeName>& table, std::string_view name) {
    for (const CodeName& e : table) {
        const std::string_view n = e.name.view();
        if (n.empty()) continue;
        if (n == name || (name.size() == n.size() + 1 && name.back() == '\0' && name.substr(0, n.size()) == n))
            return e.code;
    }
    return 0;
}

}  // namespace wxr
