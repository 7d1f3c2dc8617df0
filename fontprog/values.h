// Values of a known shape read from the token stream, and the tolerant complaint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fontprog/tokenizer.h"
#include "model/font_reading.h"
#include "model/job.h"

namespace wxr {

struct ImportJob;

void SkipProcedure(ImportJob& job);
void SkipUntil(ImportJob& job, std::string_view word);
int ReadIntArray(ImportJob& job, std::int16_t* slots, int max);
int ReadRealArray(ImportJob& job, float* slots, int max);
void StoreReal(ImportJob& job, float& slot);
void StoreInteger(ImportJob& job, std::int16_t& slot);
void ReadInteger(ImportJob& job, std::int16_t& slot);
std::int16_t ReadInteger(ImportJob& job);
// The complaint that the current token is no integer (strict mode: 8500).
void ComplainIntegerExpected(ImportJob& job);
// ReadInteger with its token read in place, for the loops that read many values; trace is
// TokenTraceOn(job.reading), looked up once by the loop.
[[gnu::always_inline]] inline std::int16_t ReadIntegerInline(ImportJob& job, bool trace) {
    ReadValueTokenInline(job.reading, job.status, trace);
    if (!job.failed() && !TokenIsInteger(job.reading)) ComplainIntegerExpected(job);
    return static_cast<std::int16_t>(job.reading.tok.intValue);
}
bool ReadBoolean(ImportJob& job);
void ReadReal(ImportJob& job, float& slot);
float ReadReal(ImportJob& job);
void ReadLong(ImportJob& job, std::int32_t& slot);
void StoreLong(ImportJob& job, std::int32_t& slot);
std::int16_t ParseInteger(ImportJob& job, std::string_view text);
// The last word of a procedure's text ("noaccess def" gives "def"; "ND" stays "ND"): the
// text after its first blank.
inline std::string_view SynonymWord(std::string_view word) {
    for (std::size_t i = 0; i < word.size(); ++i)
        if (word[i] == ' ') return word.substr(i + 1);
    return word;
}
// After the key of a sub-dictionary: the next token must be an integer.
void CheckDictSize(ImportJob& job);
// Sets RdWord, NdWord or NpWord when key is one of the procedure names.
bool SetProcedureWord(ImportJob& job, std::string_view key);

}  // namespace wxr
