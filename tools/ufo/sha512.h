// SHA-512 of a text, as lower-case hexadecimal digits: the long form of a glyph's hint id.
#pragma once

#include <string>
#include <string_view>

namespace wxr::ufo {

std::string Sha512Hex(std::string_view data);

}  // namespace wxr::ufo
