// Values of a known shape read from the token stream, and the tolerant complaint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fontprog/tokenizer.h"
#include "fontprog/font_reader.h"
#include "model/language.h"
#include "model/status.h"

namespace wxr {

// Reads on past the end of the procedure whose "{" was read.
void SkipProcedure(FontReader& reading, Diagnostics& diag);
// Reads on to the token word (taken) or a failure.
void SkipUntil(FontReader& reading, Diagnostics& diag, std::string_view word);
// The value readers below complain (strict mode: 8500) to diag in language.
int ReadIntArray(FontReader& reading, Diagnostics& diag, Language language, std::int16_t* slots, int max);
int ReadRealArray(FontReader& reading, Diagnostics& diag, Language language, float* slots, int max);
void StoreReal(const FontReader& reading, Diagnostics& diag, Language language, float& slot);
void StoreInteger(const FontReader& reading, Diagnostics& diag, Language language, std::int16_t& slot);
void ReadInteger(FontReader& reading, Diagnostics& diag, Language language, std::int16_t& slot);
std::int16_t ReadInteger(FontReader& reading, Diagnostics& diag, Language language);
// The complaint that the current token of reading is no integer (strict mode: 8500), in
// the job's language.
void ComplainIntegerExpected(const FontReader& reading, Diagnostics& diag, Language language);
// ReadInteger with its token read in place, for the loops that read many values; trace is
// TokenTraceOn(reading), looked up once by the loop. The reading is the font program's or a
// companion file's.
[[gnu::always_inline]] inline std::int16_t ReadIntegerInline(FontReader& reading, Diagnostics& diag, Language language,
                                                             bool trace) {
    ReadValueTokenInline(reading, diag, trace);
    if (!diag.failed() && !TokenIsInteger(reading)) ComplainIntegerExpected(reading, diag, language);
    return static_cast<std::int16_t>(reading.tok.intValue);
}
bool ReadBoolean(FontReader& reading, Diagnostics& diag);
void ReadReal(FontReader& reading, Diagnostics& diag, Language language, float& slot);
float ReadReal(FontReader& reading, Diagnostics& diag, Language language);
void ReadLong(FontReader& reading, Diagnostics& diag, std::int32_t& slot);
void StoreLong(const FontReader& reading, std::int32_t& slot);
// The integer of a text (blanks around it allowed); a complaint and 0 when it is none.
std::int16_t ParseInteger(Diagnostics& diag, std::string_view text);
// The last word of a procedure's text ("noaccess def" gives "def"; "ND" stays "ND"): the
// text after its first blank.
inline std::string_view SynonymWord(std::string_view word) {
    for (std::size_t i = 0; i < word.size(); ++i)
        if (word[i] == ' ') return word.substr(i + 1);
    return word;
}
// After the key of a sub-dictionary: the next token must be an integer.
void CheckDictSize(FontReader& reading, Diagnostics& diag, Language language);
// Sets rdWord, ndWord or npWord when key is one of the procedure names.
bool SetProcedureWord(FontReader& reading, std::string_view key);

}  // namespace wxr
