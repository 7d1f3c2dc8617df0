/*
 * Compares the stored string table with literal copies of its texts, then checks the charstring
 * command lookup against the same names. The first test takes runs of consecutive numbers and
 * looks up each number in turn; the second passes command and escape codes to CommandName. The two
 * meet in the 8800 range: code 13 belongs to number 8813, and escape code 6 after command 12 to
 * number 8846. The tests share no state and need no set-up, so they can run in either order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/job.h"
#include "resources/strings.h"

namespace wxr {
namespace {

// Every text the filter's string table must hold, written out here as the system states it
// (runs of consecutive numbers as lists).
TEST(StringTable, EveryTextOfTheFilterByNumber) {
    // The text at index i has the number first + i. A gap in the numbering therefore needs a new
    // run, and a text put into the middle of a list moves the numbers of all those after it.
    struct Run {
        int first;
        std::vector<const char*> texts;
    };
    // Only the numbers listed are checked. The run at 8412 covers 8412 and 8413 and the next
    // starts at 8415, so a text stored under 8414 would go unnoticed here.
    const Run runs[] = {
        {4427, {"Выбранный диск недоступен. Для повтора нажмите кнопку Retry, для выбора другого диска - Cancel."}},
        {8000, {"File not found: "}},
        // Progress stage texts and counter captions.
        {8300, {"Читаются подпрограммы...", "Читаются символы...", "Читается заголовок...", "Выполнено",
                "Читается AFM файл...", "Kern", "Track", "Subrs", "Hints", "Читается PFM файл...",
                "Обрабатываются композиты...", "Анализирую...", "Пишутся подпрограммы...", "Читаются AFM-метрики...",
                "Читаются AFM-пары кернинга...", "Читается AFM-трекинг...", "отсутствует точка с запятой",
                "Parsing Pitch Type", "Parsing Font Bounding Box", "Parsing Symbol Metrics", "Parsing Kern Data",
                "Parsing Track Kern", "Parsing Font Metrics"}},
        // The INF reader's stage text.
        {8326, {"Читается INF..."}},
        // Error messages.
        {8401, {"Процесс прерван пользователем.", "Неожиданный конец файла.", "Ошибка чтения файла.",
                "Ошибка в структуре PFB-файла."}},
        {8412, {"Нарушение диапазона в п/п ", "Нулевая длина в п/п "}},
        {8415, {"Пропущено числовое значение.", "Размер словаря CharString не определен.", "Операционный стек пуст."}},
        {8419, {"Flex в подпрограмме. Включите 'Paste All Subrs'.", "Пропущено числовое значение: ",
                "пропущен массив: ", "Неправильный размер файла."}},
        {8426, {"Не PFB файл.", "ожидается целое число.", " - ошибка размера словаря.", "ожидается строка: ",
                "ожидается boolean: "}},
        {8434, {"Too many points in symbol ("}},
        {8436, {"Zero lengts in symbol"}},
        {8439, {"Неправильный PFM - пропускаю."}},
        {8441, {"Неожиданная команда ("}},
        {8442, {"Слишком много подпрограмм. Включите 'Paste All Subrs'."}},
        // The AFM reader's keywords.
        {8500, {"false", "true", "Comment", "Version", "Notice", "FontBBox", "StartFontMetrics", "FontName",
                "FullName", "FamilyName", "Weight", "ItalicAngle", "IsFixedPitch", "UnderlinePosition",
                "UnderlineThickness", "CapHeight", "XHeight", "Descender", "Ascender", "StartCharMetrics", "C", "WX",
                "N", "B", "EndCharMetrics", "StartKernData", "StartKernPairs", "KPX", "EndKernPairs", "EndKernData",
                "StartComposites", "CC", "PCC", "EndComposites", "EndFontMetrics", "EncodingScheme", ";",
                "StartTrackKern", "TrackKern", "EndTrackKern", "StartFontMetrics"}},
        // The font dictionary's keys.
        {8550, {"Private", "FontInfo", "CharStrings", "FontMatrix", "Encoding", "BlueValues", "OtherBlues",
                "FamilyBlues", "FamilyOtherBlues", "BlueScale", "BlueShift", "BlueFuzz", "StdHW", "StdVW",
                "StemSnapH", "StemSnapV", "ForceBold", "LanguageGroup", "RndStemUp", "lenIV", "MinFeature",
                "password", "ExpansionFactor", "UniqueID", "OtherSubrs", "Subrs", "Erode", "RD", "ND", "NP", "-|",
                "|-", "|", "FontBBox", "version", "ItalicAngle", "Notice", "FullName", "FamilyName", "Weight",
                "isFixedPitch", "UnderlinePosition", "UnderlineThickness", "PaintType", "FontName", "end", "eexec",
                "def"}},
        // Charstring command names (8800 + code, 8840 + escape code).
        {8801, {"hstem"}},
        {8803, {"vstem", "vmoveto", "rlineto", "hlineto", "vlineto", "rrcurveto", "closepath", "callsubr", "return",
                "ESC", "hsbw", "endchar"}},
        {8821, {"rmoveto", "hmoveto"}},
        {8830, {"vhcurveto", "hcurveto"}},
        {8840, {"dotsection", "vstem3", "hstem3"}},
        {8846, {"seac", "sbw"}},
        {8852, {"div"}},
        {8856, {"callothersubr", "pop"}},
        {8873, {"setcurrentpoint"}},
        {8888, {"invalid expression "}},
    };
    for (const Run& r : runs)
        for (std::size_t i = 0; i < r.texts.size(); ++i) {
            // In the run that starts at 8803, index 10 gives 8813, the number of "hsbw".
            const int id = r.first + static_cast<int>(i);
            // Tested apart from the text, because a number that is not in the table loads as an
            // empty text; this tells a missing entry from a wrong one.
            EXPECT_TRUE(HasString(id)) << id;
            // The whole text has to match, closing blanks included: "File not found: " ends in
            // one.
            EXPECT_EQ(LoadString(id), r.texts[i]) << id;
        }
    EXPECT_FALSE(HasString(81));   // the strictness key has no string of its own
    // Loading a number without an entry gives an empty text, not a failure.
    EXPECT_TRUE(LoadString(81).empty());
}

// The second argument matters after command 12, the escape; the other cases pass 0 for it.
TEST(StringTable, CommandNames) {
    // No run above has a text for 8802, so the lookup falls back to a fixed word.
    EXPECT_EQ(CommandName(2, 0), "UNKNOWN");
    EXPECT_EQ(CommandName(12, 6), "seac");
    // Adding 40 to 8800 would reach 8840, which is "dotsection", the name of escape code 0. A code
    // this high must come back as its own digits instead.
    EXPECT_EQ(CommandName(40, 0), "40");
    EXPECT_EQ(CommandName(13, 0), "hsbw");
    EXPECT_EQ(CommandName(31, 0), "hcurveto");
    // 8840 + 33 is 8873, the last escape name listed; the next code, 34, has none.
    EXPECT_EQ(CommandName(12, 33), "setcurrentpoint");
    EXPECT_EQ(CommandName(12, 34), "UNKNOWN");
    EXPECT_EQ(CommandName(0, 0), "UNKNOWN");
}

}  // namespace
}  // namespace wxr
