// The filter's string table: every user-visible text under its number, UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wxr {

// The text of string number id, or an empty view when the table has no such string.
std::string_view LoadString(int id);
// Whether the table holds string number id.
bool HasString(int id);

// Charstring command names for messages: "hstem", "seac", "UNKNOWN", "40".
std::string CommandName(std::uint8_t command, std::uint8_t second);

}  // namespace wxr
