// PostScript-like tokens over the FontStream.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/font_reading.h"

namespace wxr {

struct ImportJob;

// Reads the next token; stops as soon as ErrorCode rises above zero.
std::string_view ReadToken(ImportJob& job);
// The next token that is not a comment, for the readers of a font program's values: a
// comment between a key and its value, or inside an array, is never part of the value.
// (Companion files are read token for token as they stand.)
std::string_view ReadValueToken(ImportJob& job);
void UngetChar(ImportJob& job, char c);
// The current token is handed out once more by the next ReadToken: a reader that read one
// token past its value leaves it to the reader around it.
void HoldToken(ImportJob& job);
void ClearTokenizer(ImportJob& job);

bool TokenIsInteger(const ImportJob& job);
bool TokenIsReal(const ImportJob& job);
bool TokenIsNumber(const ImportJob& job);
bool TokenIsBoolean(ImportJob& job);   // sets boolValue

// The integer of a text as the tokenizer reads it: signed decimal (32 bits), or
// 8#, 10# or 16# followed by digits of that base (a 32-bit pattern).
bool ParseIntegerText(std::string_view text, std::int32_t& value);

}  // namespace wxr
