// The filter's string table: every user-visible text under its number, UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace wxr {

// The text of string number id, or an empty view when the table has no such string.
std::string_view LoadString(int id);
// Whether the table holds string number id.
bool HasString(int id);

}  // namespace wxr
