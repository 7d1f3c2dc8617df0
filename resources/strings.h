// The filter's string table: every user-visible text under its number, UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/language.h"

namespace wxr {

// The numbers of the strings the program names (the error texts are found under their
// error codes, model/status.h).
namespace str {
constexpr int ReadingSubrs = 8300;      // "Читаются подпрограммы..."
constexpr int ReadingGlyphs = 8301;     // "Читаются символы..."
constexpr int ReadingHeader = 8302;     // "Читается заголовок..."
constexpr int Finished = 8303;          // "Выполнено"
constexpr int ReadingAfm = 8304;        // "Читается AFM файл..."
constexpr int KernLabel = 8305;         // "Kern"
constexpr int TrackLabel = 8306;        // "Track"
constexpr int SubrsLabel = 8307;        // "Subrs"
constexpr int HintsLabel = 8308;        // "Hints"
constexpr int ReadingPfm = 8309;        // "Читается PFM файл..."
constexpr int ProcessingComposites = 8310; // "Обрабатываются композиты..."
constexpr int Analysing = 8311;         // "Анализирую..."
constexpr int WritingSubrs = 8312;      // "Пишутся подпрограммы..."
constexpr int ReadingAfmMetrics = 8313; // "Читаются AFM-метрики..."
constexpr int ReadingAfmKernPairs = 8314; // "Читаются AFM-пары кернинга..."
constexpr int ReadingAfmTracks = 8315;  // "Читается AFM-трекинг..."
constexpr int PreparingSubrs = 8323;    // "Готовятся подпрограммы...", while the subroutines are scanned
constexpr int GlyphsLeftOut = 8324;     // the count of glyphs left out, then this, then MaxGlyphs
constexpr int GlyphsLeftOutSlots = 8325; // ... and this
constexpr int ReadingInf = 8326;        // "Читается INF..."
constexpr int MissingNumber = 8415;     // "Пропущено числовое значение."
constexpr int MissingNumberOf = 8420;   // "Пропущено числовое значение: "
constexpr int MissingArray = 8421;      // "пропущен массив: "
constexpr int IntegerExpected = 8427;   // "ожидается целое число."
constexpr int DictSizeError = 8428;     // " - ошибка размера словаря."
constexpr int StringExpected = 8429;    // "ожидается строка: "
constexpr int BooleanExpected = 8430;   // "ожидается boolean: "
constexpr int CommandNames = 8800;      // the names of charstring commands 1 to 31
constexpr int EscapeCommandNames = 8840; // the names of the commands 12 0 to 12 33
constexpr int OpenFileCaption = 32000;  // "Open file"
constexpr int CannotReadDrive = 32006;  // "Can't read drive %s"
constexpr int CannotOpenDirectory = 32008;  // "Can't open the directory %s"
}  // namespace str

// One text of a table, under its number.
struct StringEntry {
    int id;
    const char* text;
};

// The stored table and the English catalogue, each sorted by number.
std::span<const StringEntry> StoredStrings();
std::span<const StringEntry> EnglishStrings();

// The stored text of string number id, or an empty view when the table has no such string.
std::string_view LoadString(int id);
// The text of string number id in that language: the English catalogue's text, else the
// stored one (the words of the file formats are the same in every language).
std::string_view LoadString(int id, Language language);
// Whether the table holds string number id.
bool HasString(int id);
// Whether string number id is a word of the file formats (a dictionary key, an AFM
// keyword, a charstring command name), which no language translates.
bool IsFormatWord(int id);

// Charstring command names for messages: "hstem", "seac", "UNKNOWN", "40".
std::string CommandName(std::uint8_t command, std::uint8_t second);

}  // namespace wxr
