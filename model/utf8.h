// Whether a text is UTF-8 in its strict form, the one every decoder takes: each character in
// its shortest encoding, no surrogate halves (U+D800 to U+DFFF), nothing above U+10FFFF and
// no sequence cut short. A text that fails is shown byte by byte as Latin-1 instead.
#pragma once

#include <string_view>

namespace wxr {

bool IsStrictUtf8(std::string_view text);

}  // namespace wxr
