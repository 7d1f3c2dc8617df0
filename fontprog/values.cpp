// Values of a known shape read from the token stream, and the tolerant complaint.
#include "fontprog/values.h"

#include <string>

#include "fontprog/tokenizer.h"
#include "resources/strings.h"

namespace wxr {

namespace {

std::string Cat(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (auto p : parts) s.append(p);
    return s;
}

// Whether the current token closes an array opened by "[" (closing ']') or "{".
inline bool IsClosing(const Tokenizer& t, char closing) {
    // Only the bracket of the same kind closes: in an array opened by "[", a "}" counts as an
    // element that is no number.
    return t.tokenClass == (closing == ']' ? tc::RBracket : tc::RBrace);
}

// The opening bracket must already be the current token. store(k) gets indexes 0 to max - 1 and
// takes the value from the tokenizer, so it must run before the next token is read. The result is
// the number of store calls. After a well-formed array the closing bracket is the current token,
// not yet passed.
template <typename Store>
int ReadArray(FontReader& reading, Diagnostics& diag, Language language, int max, Store store) {
    Tokenizer& t = reading.tok;
    if (t.tokenClass != tc::LBracket && t.tokenClass != tc::LBrace) {
        // Not an array: nothing more is read, so the entries after it stay intact. A bare
        // number ("/StdHW 50 def") is the one element of its array.
        diag.complain(false, Cat({LoadString(str::MissingArray, language), "/", t.lastName.view()}));
        if (diag.failed() || !TokenIsNumber(reading) || max < 1) return 0;
        store(0);
        return 1;
    }
    const char closing = t.tokenClass == tc::LBracket ? ']' : '}';
    int i = 1;
    ReadValueToken(reading, diag);
    while (!diag.failed() && !IsClosing(t, closing) && i <= max) {
        // If the complaint does not fail the job, the element still takes its slot, so later ones
        // keep their index. It gets the values of the number before it: [10 x 30] stores 10, 10,
        // 30.
        if (!TokenIsNumber(reading))
            diag.complain(false,
                     Cat({LoadString(str::MissingNumberOf, language), "/", t.lastName.view(), " ", t.token.view()}));
        if (diag.failed()) break;
        store(i - 1);
        ReadValueToken(reading, diag);
        ++i;
    }
    // Reached with no closing bracket when max elements are stored. One surplus element is passed
    // over silently: with max 2, [10 20 30] stores 10 and 20, stands on 30, reads "]" and returns
    // 2. With [10 20 30 40] the token read is 40, which brings the complaint.
    if (!diag.failed() && !IsClosing(t, closing)) {
        ReadValueToken(reading, diag);
        if (!diag.failed() && !IsClosing(t, closing)) {
            const char close[2] = {closing, 0};
            diag.complain(false, Cat({"/", t.lastName.view(), ": ", close, " expected"}));
        }
    }
    return i - 1;
}

}  // namespace

// The opening brace must already be taken, hence the depth of 1. For "a { b } c }" the depth goes
// 2, 1, 0 and the last brace stays the current token. Braces inside a string or comment don't
// count, being part of one token.
void SkipProcedure(FontReader& reading, Diagnostics& diag) {
    int depth = 1;
    while (depth > 0 && !diag.failed() && reading.stream.status == 0) {
        ReadToken(reading, diag);
        if (diag.failed()) break;
        if (reading.tok.tokenClass == tc::LBrace) ++depth;
        else if (reading.tok.tokenClass == tc::RBrace) --depth;
    }
}

// Compares the text alone, not the class, so the literal name /def also matches "def". The
// matching word is left as the current token.
void SkipUntil(FontReader& reading, Diagnostics& diag, std::string_view word) {
    while (!diag.failed()) {
        ReadToken(reading, diag);
        if (diag.failed() || reading.tok.token == word) break;
    }
}

// slots needs room for max elements. A real element is stored rounded, halves to even: 2.5 gives
// 2, 3.5 gives 4.
int ReadIntArray(FontReader& reading, Diagnostics& diag, Language language, std::int16_t* slots, int max) {
    return ReadArray(reading, diag, language, max,
                     [&](int k) { slots[k] = static_cast<std::int16_t>(reading.tok.intValue); });
}

// Integers are fine here too, since the tokenizer sets realValue for both number classes.
int ReadRealArray(FontReader& reading, Diagnostics& diag, Language language, float* slots, int max) {
    return ReadArray(reading, diag, language, max, [&](int k) { slots[k] = reading.tok.realValue; });
}

// Works on the token already read and takes no new one. After a tolerated complaint the slot is
// still written, with the last number read.
void StoreReal(const FontReader& reading, Diagnostics& diag, Language language, float& slot) {
    const Tokenizer& t = reading.tok;
    if (!TokenIsNumber(reading))
        diag.complain(false, Cat({t.lastName.view(), " ", t.token.view(), " - ", LoadString(str::MissingNumber, language)}));
    slot = t.realValue;
}

void StoreInteger(const FontReader& reading, Diagnostics& diag, Language language, std::int16_t& slot) {
    const Tokenizer& t = reading.tok;
    if (!TokenIsNumber(reading))
        diag.complain(false, Cat({t.lastName.view(), " ", t.token.view(), " - ", LoadString(str::IntegerExpected, language)}));
    slot = static_cast<std::int16_t>(t.intValue);
}

void ReadInteger(FontReader& reading, Diagnostics& diag, Language language, std::int16_t& slot) {
    slot = ReadInteger(reading, diag, language);
}

std::int16_t ReadInteger(FontReader& reading, Diagnostics& diag, Language language) {
    return ReadIntegerInline(reading, diag, language, TokenTraceOn(reading));
}

// lastName is the key here because a literal name is kept only when the token after it is read.
void ComplainIntegerExpected(const FontReader& reading, Diagnostics& diag, Language language) {
    const Tokenizer& t = reading.tok;
    diag.complain(false, Cat({t.lastName.view(), " ", t.token.view(), " - ", LoadString(str::IntegerExpected, language)}));
}

// Any word other than "true" gives false without complaint, and the tokenizer's boolValue is not
// touched.
bool ReadBoolean(FontReader& reading, Diagnostics& diag) {
    ReadValueToken(reading, diag);
    return reading.tok.token == "true";
}

void ReadReal(FontReader& reading, Diagnostics& diag, Language language, float& slot) {
    slot = ReadReal(reading, diag, language);
}

float ReadReal(FontReader& reading, Diagnostics& diag, Language language) {
    ReadValueToken(reading, diag);
    const Tokenizer& t = reading.tok;
    if (!diag.failed() && !TokenIsNumber(reading))
        diag.complain(false, Cat({t.lastName.view(), " ", t.token.view(), " - ", LoadString(str::MissingNumber, language)}));
    return t.realValue;
}

// Unlike ReadReal, a token that is no number gives 0, without complaint, instead of the number
// before it.
void ReadLong(FontReader& reading, Diagnostics& diag, std::int32_t& slot) {
    slot = 0;
    ReadValueToken(reading, diag);
    if (TokenIsNumber(reading)) slot = reading.tok.intValue;
}

void StoreLong(const FontReader& reading, std::int32_t& slot) { slot = reading.tok.intValue; }

// Parses text from outside the token stream and leaves the tokenizer alone. "8#17" gives 15; "2.5"
// or an empty text brings the complaint and 0.
std::int16_t ParseInteger(Diagnostics& diag, std::string_view text) {
    std::string_view body = text;
    while (!body.empty() && body.front() == ' ') body.remove_prefix(1);
    while (!body.empty() && body.back() == ' ') body.remove_suffix(1);
    std::int32_t v = 0;
    if (!ParseIntegerText(body, v)) {
        diag.complain(false, Cat({"Invalid expression: ", text}));
        return 0;
    }
    return static_cast<std::int16_t>(v);
}

// The size is checked but not stored; a real such as 5.0 is refused as well.
void CheckDictSize(FontReader& reading, Diagnostics& diag, Language language) {
    ReadValueToken(reading, diag);
    if (!diag.failed() && !TokenIsInteger(reading))
        diag.complain(false, Cat({"/", reading.tok.lastName.view(), LoadString(str::DictSizeError, language)}));
}

// The key comes without its slash. False means it is none of these six spellings and nothing was
// changed.
bool SetProcedureWord(FontReader& reading, std::string_view key) {
    if (key == "RD" || key == "-|") {
        reading.words.rdWord.assign(key);
        reading.words.rdDefined = true;
    }
    else if (key == "ND" || key == "|-") reading.words.ndWord.assign(key);
    else if (key == "NP" || key == "|") reading.words.npWord.assign(key);
    else return false;
    return true;
}

}  // namespace wxr
