// Unicode values a glyph name states by itself: "uniXXXX" (four upper-case hexadecimal
// digits) and "uXXXX" to "uXXXXXX" (four to six), as the Adobe Glyph List's naming rules
// read them; surrogate halves and values above U+10FFFF state nothing. Names from the list
// itself come with the exchange file's glyph code.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace wxr::ufo {

std::vector<std::uint32_t> UnicodeValuesOfName(std::string_view name);

}  // namespace wxr::ufo
