// The filter's string table. Texts are UTF-8; the numbers are those the stages and
// the job's error codes use.
#include "resources/strings.h"

#include <algorithm>
#include <iterator>

namespace wxr {
namespace {

// Sorted by number.
constexpr StringEntry kStrings[] = {
    {4427, "Выбранный диск недоступен. Для повтора нажмите кнопку Retry, для выбора другого диска - Cancel."},
    {8000, "File not found: "},
    {8300, "Читаются подпрограммы..."},
    {8301, "Читаются символы..."},
    {8302, "Читается заголовок..."},
    {8303, "Выполнено"},
    {8304, "Читается AFM файл..."},
    {8305, "Kern"},
    {8306, "Track"},
    {8307, "Subrs"},
    {8308, "Hints"},
    {8309, "Читается PFM файл..."},
    {8310, "Обрабатываются композиты..."},
    {8311, "Анализирую..."},
    {8312, "Пишутся подпрограммы..."},
    {8313, "Читаются AFM-метрики..."},
    {8314, "Читаются AFM-пары кернинга..."},
    {8315, "Читается AFM-трекинг..."},
    {8316, "отсутствует точка с запятой"},
    {8317, "Parsing Pitch Type"},
    {8318, "Parsing Font Bounding Box"},
    {8319, "Parsing Symbol Metrics"},
    {8320, "Parsing Kern Data"},
    {8321, "Parsing Track Kern"},
    {8322, "Parsing Font Metrics"},
    {8323, "Готовятся подпрограммы..."},
    {8324, " glyphs left out: more than the "},
    {8325, " glyph slots (MaxGlyphs) hold"},
    {8326, "Читается INF..."},
    {8401, "Процесс прерван пользователем."},
    {8402, "Неожиданный конец файла."},
    {8403, "Ошибка чтения файла."},
    {8404, "Ошибка в структуре PFB-файла."},
    {8412, "Нарушение диапазона в п/п "},
    {8413, "Нулевая длина в п/п "},
    {8415, "Пропущено числовое значение."},
    {8416, "Размер словаря CharString не определен."},
    {8417, "Операционный стек пуст."},
    {8418, "Операционный стек переполнен."},
    {8419, "Flex в подпрограмме. Включите 'Paste All Subrs'."},
    {8420, "Пропущено числовое значение: "},
    {8421, "пропущен массив: "},
    {8422, "Неправильный размер файла."},
    {8426, "Не PFB файл."},
    {8427, "ожидается целое число."},
    {8428, " - ошибка размера словаря."},
    {8429, "ожидается строка: "},
    {8430, "ожидается boolean: "},
    {8434, "Too many points in symbol ("},
    {8436, "Zero lengts in symbol"},
    {8437, "File create error: "},
    {8438, "File write error: "},
    {8439, "Неправильный PFM - пропускаю."},
    {8441, "Неожиданная команда ("},
    {8442, "Слишком много подпрограмм. Включите 'Paste All Subrs'."},
    {8444, "Too many points in symbol ("},
    {8445, "Too many points in subr "},
    {8446, "Файл больше 64 МБ: "},
    {8500, "false"},
    {8501, "true"},
    {8502, "Comment"},
    {8503, "Version"},
    {8504, "Notice"},
    {8505, "FontBBox"},
    {8506, "StartFontMetrics"},
    {8507, "FontName"},
    {8508, "FullName"},
    {8509, "FamilyName"},
    {8510, "Weight"},
    {8511, "ItalicAngle"},
    {8512, "IsFixedPitch"},
    {8513, "UnderlinePosition"},
    {8514, "UnderlineThickness"},
    {8515, "CapHeight"},
    {8516, "XHeight"},
    {8517, "Descender"},
    {8518, "Ascender"},
    {8519, "StartCharMetrics"},
    {8520, "C"},
    {8521, "WX"},
    {8522, "N"},
    {8523, "B"},
    {8524, "EndCharMetrics"},
    {8525, "StartKernData"},
    {8526, "StartKernPairs"},
    {8527, "KPX"},
    {8528, "EndKernPairs"},
    {8529, "EndKernData"},
    {8530, "StartComposites"},
    {8531, "CC"},
    {8532, "PCC"},
    {8533, "EndComposites"},
    {8534, "EndFontMetrics"},
    {8535, "EncodingScheme"},
    {8536, ";"},
    {8537, "StartTrackKern"},
    {8538, "TrackKern"},
    {8539, "EndTrackKern"},
    {8540, "StartFontMetrics"},
    {8550, "Private"},
    {8551, "FontInfo"},
    {8552, "CharStrings"},
    {8553, "FontMatrix"},
    {8554, "Encoding"},
    {8555, "BlueValues"},
    {8556, "OtherBlues"},
    {8557, "FamilyBlues"},
    {8558, "FamilyOtherBlues"},
    {8559, "BlueScale"},
    {8560, "BlueShift"},
    {8561, "BlueFuzz"},
    {8562, "StdHW"},
    {8563, "StdVW"},
    {8564, "StemSnapH"},
    {8565, "StemSnapV"},
    {8566, "ForceBold"},
    {8567, "LanguageGroup"},
    {8568, "RndStemUp"},
    {8569, "lenIV"},
    {8570, "MinFeature"},
    {8571, "password"},
    {8572, "ExpansionFactor"},
    {8573, "UniqueID"},
    {8574, "OtherSubrs"},
    {8575, "Subrs"},
    {8576, "Erode"},
    {8577, "RD"},
    {8578, "ND"},
    {8579, "NP"},
    {8580, "-|"},
    {8581, "|-"},
    {8582, "|"},
    {8583, "FontBBox"},
    {8584, "version"},
    {8585, "ItalicAngle"},
    {8586, "Notice"},
    {8587, "FullName"},
    {8588, "FamilyName"},
    {8589, "Weight"},
    {8590, "isFixedPitch"},
    {8591, "UnderlinePosition"},
    {8592, "UnderlineThickness"},
    {8593, "PaintType"},
    {8594, "FontName"},
    {8595, "end"},
    {8596, "eexec"},
    {8597, "def"},
    {8801, "hstem"},
    {8803, "vstem"},
    {8804, "vmoveto"},
    {8805, "rlineto"},
    {8806, "hlineto"},
    {8807, "vlineto"},
    {8808, "rrcurveto"},
    {8809, "closepath"},
    {8810, "callsubr"},
    {8811, "return"},
    {8812, "ESC"},
    {8813, "hsbw"},
    {8814, "endchar"},
    {8821, "rmoveto"},
    {8822, "hmoveto"},
    {8830, "vhcurveto"},
    {8831, "hcurveto"},
    {8840, "dotsection"},
    {8841, "vstem3"},
    {8842, "hstem3"},
    {8846, "seac"},
    {8847, "sbw"},
    {8852, "div"},
    {8856, "callothersubr"},
    {8857, "pop"},
    {8873, "setcurrentpoint"},
    {8888, "invalid expression "},
    {32000, "Open file"},
    {32005, "Drive %s doesn't exists"},
    {32006, "Can't read drive %s"},
    {32007, "Invalid file name. Please correct it"},
    {32008, "Can't open the directory %s"},
};

// Find does a binary search, so an entry placed out of order could be missed at run time; this
// check makes that a compile error instead. It compares with a strict less-than, so two
// neighbouring entries with the same number would pass.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; }));

// The dictionary keys and AFM keywords, and the charstring command names.
constexpr int kFormatWordsFirst = 8500, kFormatWordsLast = 8597;
// The last number is EscapeCommandNames + 33 (8840 + 33 = 8873), so one range covers both the
// plain command names and those of the two-byte commands. 8888 lies outside it and stays an
// ordinary text that the English catalogue translates.
constexpr int kCommandNamesFirst = str::CommandNames, kCommandNamesLast = 8873;

// Shared by the stored table and the English catalogue. The table must be sorted by number. The
// pointer returned points into the table itself, so it is valid as long as the table is; nullptr
// means the number has no entry.
const StringEntry* Find(std::span<const StringEntry> table, int id) {
    // lower_bound stops at the first entry whose number is not below id, which need not be id
    // itself: 8405 stops at 8412. Hence the comparison on the next line, made only after the end
    // check, because an id above the last number yields end().
    auto it = std::lower_bound(table.begin(), table.end(), id, [](const StringEntry& e, int n) { return e.id < n; });
    return it != table.end() && it->id == id ? &*it : nullptr;
}

}  // namespace

std::span<const StringEntry> StoredStrings() { return kStrings; }

// The view of a found text refers to a string literal, so it stays valid for the whole run and a
// null byte follows it. For an unknown number the view is default-made and its data() is null, so
// test for empty before passing data() on as a C string.
std::string_view LoadString(int id) {
    const StringEntry* e = Find(kStrings, id);
    return e ? std::string_view(e->text) : std::string_view();
}

std::string_view LoadString(int id, Language language) {
    // A number missing from the English catalogue is no error: 8500 is not repeated there, so the
    // call falls through to the stored "false". A number in neither table gives the empty view.
    if (language == Language::English)
        if (const StringEntry* e = Find(EnglishStrings(), id)) return e->text;
    return LoadString(id);
}

// Looks in the stored table only; the English catalogue is not consulted.
bool HasString(int id) { return Find(kStrings, id) != nullptr; }

// Tests number ranges, not the table: 8802 counts as a format word although no string has that
// number. Use HasString to learn whether a text exists.
bool IsFormatWord(int id) {
    return (id >= kFormatWordsFirst && id <= kFormatWordsLast) || (id >= kCommandNamesFirst && id <= kCommandNamesLast);
}

// In Type 1 charstrings, bytes from 32 up encode numbers rather than commands, so they are shown
// in decimal: 40 gives "40". The second byte matters only when command is 12, the escape.
std::string CommandName(std::uint8_t command, std::uint8_t second) {
    if (command >= 32) return std::to_string(command);
    std::string_view name;
    if (command == 12) {
        // Command 12 6 gives 8846, "seac". The bound keeps the sum within the command names:
        // without it, 12 48 would reach 8888 and return an error text as a name.
        if (second <= 33) name = LoadString(str::EscapeCommandNames + second);
    } else if (command >= 1) {
        // Command 1 gives 8801, "hstem", and 31 gives 8831, "hcurveto". Command 0 skips the lookup
        // and leaves name empty.
        name = LoadString(str::CommandNames + command);
    }
    // Gaps in the table end here too: command 2 looks for 8802, finds nothing and becomes
    // "UNKNOWN".
    return name.empty() ? std::string("UNKNOWN") : std::string(name);
}

}  // namespace wxr
