// PostScript-like tokens over the FontStream.
#pragma once

#include <cstdint>
#include <string_view>

#include "fontprog/plain_token.h"
#include "fontprog/font_reader.h"
#include "model/status.h"

namespace wxr {

// Reads the next token; stops as soon as the ErrorCode of diag rises above zero.
std::string_view ReadToken(FontReader& reading, Diagnostics& diag);
// The next token that is not a comment, for the readers of a font program's values: a
// comment between a key and its value, or inside an array, is never part of the value.
// (Companion files are read token for token as they stand.)
std::string_view ReadValueToken(FontReader& reading, Diagnostics& diag);
void UngetChar(FontReader& reading, Diagnostics& diag, char c);
// The current token is handed out once more by the next ReadToken: a reader that read one
// token past its value leaves it to the reader around it.
void HoldToken(FontReader& reading);
// Empties the tokenizer; the token trace stays as the stream's open set it.
void ClearTokenizer(FontReader& reading);

// Whether the token trace is on (every token then goes to standard output): the option as
// the stream's open found it.
inline bool TokenTraceOn(const FontReader& reading) { return reading.tok.trace; }

// ReadToken with its common case (a word or a literal name in the run of plain bytes) read
// in place, for the loops that read many tokens; trace is TokenTraceOn(reading), looked up once
// by the loop (the options do not change during a job).
[[gnu::always_inline]] inline std::string_view ReadTokenInline(FontReader& reading, Diagnostics& diag, bool trace) {
    Tokenizer& t = reading.tok;
    if (t.held || t.pushed != 0 || diag.ErrorCode > 0) return ReadToken(reading, diag);
    if (t.tokenClass == tc::Name) plain_token::KeepLastName(t);
    if (!plain_token::Read(t, reading.stream)) {
        t.tokenClass = 0;   // the last name is kept already
        return ReadToken(reading, diag);
    }
    if (trace) plain_token::TraceToken(t);
    return t.token.view();
}

// ReadValueToken the same way.
[[gnu::always_inline]] inline std::string_view ReadValueTokenInline(FontReader& reading, Diagnostics& diag, bool trace) {
    std::string_view v = ReadTokenInline(reading, diag, trace);
    while (reading.stream.decodingOn && !diag.failed() &&
           (reading.tok.tokenClass == tc::Comment || reading.tok.tokenClass == tc::LongComment))
        v = ReadTokenInline(reading, diag, trace);
    return v;
}

// Plain words read ahead: a reader that knows the shape of the next few tokens looks at them
// without taking them, and takes them when they have that shape (the token-by-token reading
// reads them otherwise). A plain word lies wholly in the run of plain bytes and is no literal
// name, string, comment or bracket; its text is at most 255 bytes and it ends at a blank or
// at a delimiter (which ends the look ahead, the token after it starting there). The words
// looked at and not yet taken stay valid while nothing else reads the stream: a reader that
// reads a token otherwise first clears them.
struct PlainWords {
    static constexpr int kMax = 32;
    std::string_view word[kMax];   // the words' bytes in the stream's buffer (the byte after each ends it)
    int first = 0;                 // the first word not taken
    int count = 0;                 // the words looked at, those taken included
    bool last = false;             // no further plain word follows them
    int available() const { return count - first; }
    // The k-th word not taken.
    std::string_view operator[](int k) const { return word[first + k]; }
    // Forgets the words looked at and not taken: nothing more is taken.
    void clear() {
        first = count = 0;
        last = false;
    }
};
// Looks ahead until at least want words not taken are known, as far as there are plain
// words (and on to as many as fit, so that the next calls find them); returns how many are
// known. None while a token is held, a delimiter pending, the job failed or the token trace
// on (each token must then go by ReadToken).
int LookFurther(const FontReader& reading, const Diagnostics& diag, PlainWords& words, int want, bool trace);
inline int LookAhead(const FontReader& reading, const Diagnostics& diag, PlainWords& words, int want, bool trace) {
    if (words.available() >= want || words.last) return words.available();
    return LookFurther(reading, diag, words, want, trace);
}
namespace plain_token {
// Takes the next n words looked at; number: the last one's number class, its values
// already in the tokenizer when it is one.
[[gnu::always_inline]] inline void TakeWordsAs(FontReader& reading, PlainWords& words, int n, std::uint8_t number) {
    Tokenizer& t = reading.tok;
    FontStream& s = reading.stream;
    const int lastIndex = words.first + n - 1;
    const std::string_view last = words.word[lastIndex];
    // A short word is copied sixteen bytes at once when the file has them (the token's length
    // says where it ends).
    const std::uint8_t* fileEnd = s.file.data() + s.file.size();
    if (last.size() <= 16 && reinterpret_cast<const std::uint8_t*>(last.data()) + 16 <= fileEnd)
        std::memcpy(t.token.data, last.data(), 16);
    else
        std::memcpy(t.token.data, last.data(), last.size());
    t.token.len = static_cast<std::uint8_t>(last.size());
    t.tokenClass = number != 0 ? number : tc::Word;
    // A word that is no number leaves the values of the number before it.
    for (int k = lastIndex - 1; number == 0 && k >= words.first; --k)
        if (WordNumber(words.word[k], t.intValue, t.realValue) != 0) break;
    // The stream's place after the last: past the byte that ends it.
    const std::size_t next = static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(last.data()) - s.file.data()) +
                             last.size() + 1;
    const std::uint8_t ender = s.file[next - 1];
    if (ender > 32) t.pushed = static_cast<char>(ender);
    s.filePos = next;
    s.position = static_cast<std::int32_t>(next);
    words.first += n;
    if (words.first == words.count) words.clear();
}
}  // namespace plain_token

// Takes the next n words looked at (n at most available()), as that many calls of
// ReadToken would: the current token is the last of them, the values those of the last
// number among them.
inline void TakeWords(FontReader& reading, PlainWords& words, int n) {
    if (n <= 0 || n > words.available()) return;
    Tokenizer& t = reading.tok;
    if (t.tokenClass == tc::Name) plain_token::KeepLastName(t);
    plain_token::TakeWordsAs(reading, words, n,
                             plain_token::WordNumber(words.word[words.first + n - 1], t.intValue, t.realValue));
}
// The same when the last of them is known to be an integer (WordNumber gave lastInteger).
inline void TakeWords(FontReader& reading, PlainWords& words, int n, std::int32_t lastInteger) {
    if (n <= 0 || n > words.available()) return;
    Tokenizer& t = reading.tok;
    if (t.tokenClass == tc::Name) plain_token::KeepLastName(t);
    t.intValue = lastInteger;
    t.realValue = static_cast<float>(lastInteger);
    plain_token::TakeWordsAs(reading, words, n, tc::Integer);
}

inline bool TokenIsInteger(const FontReader& reading) { return reading.tok.tokenClass == tc::Integer; }
inline bool TokenIsReal(const FontReader& reading) { return reading.tok.tokenClass == tc::Real; }
inline bool TokenIsNumber(const FontReader& reading) {
    return reading.tok.tokenClass == tc::Integer || reading.tok.tokenClass == tc::Real;
}
bool TokenIsBoolean(FontReader& reading);   // sets boolValue

// The integer of a text as the tokenizer reads it: signed decimal (32 bits), or
// 8#, 10# or 16# followed by digits of that base (a 32-bit pattern).
bool ParseIntegerText(std::string_view text, std::int32_t& value);

}  // namespace wxr
