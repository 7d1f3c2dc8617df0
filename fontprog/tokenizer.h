// PostScript-like tokens over the FontStream.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/text.h"

namespace wxr {

struct ImportJob;

namespace tc {  // TokenClass values
constexpr std::uint8_t Word = 1;
constexpr std::uint8_t String = 2;
constexpr std::uint8_t LBrace = 3;
constexpr std::uint8_t RBrace = 4;
constexpr std::uint8_t LBracket = 5;
constexpr std::uint8_t RBracket = 6;
constexpr std::uint8_t Comment = 8;
constexpr std::uint8_t Name = 9;
constexpr std::uint8_t Integer = 10;
constexpr std::uint8_t Real = 11;
constexpr std::uint8_t LongComment = 100;
}  // namespace tc

struct Tokenizer {
    FixedText<255> token;
    std::uint8_t tokenClass = 0;
    FixedText<255> LastName;
    std::int32_t intValue = 0;
    float realValue = 0;
    char pushed = 0;          // pending delimiter, 0 for none
    bool boolValue = false;
    bool held = false;        // the next ReadToken gives the current token again
};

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
