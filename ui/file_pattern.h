// File name patterns of the file dialog: several patterns separated by ";", each
// with "?" for any one character and "*" for any run of characters, compared
// without regard to case. "*" and "*.*" take every name.
#pragma once

#include <string_view>

namespace wxr {

bool MatchesPattern(std::string_view name, std::string_view patterns);

// Whether a text holds a wildcard ("*" or "?").
bool HasWildcard(std::string_view text);

}  // namespace wxr
