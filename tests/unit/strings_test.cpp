#include <gtest/gtest.h>

#include "app/job.h"
#include "resources/strings.h"

namespace wxr {
namespace {

TEST(StringTable, TextsByNumber) {
    struct Case { int id; const char* text; };
    const Case cases[] = {
        {8000, "File not found: "},
        {8401, "Процесс прерван пользователем."},
        {8426, "Не PFB файл."},
        {8428, " - ошибка размера словаря."},
        {8442, "Слишком много подпрограмм. Включите 'Paste All Subrs'."},
        {8500, "false"},
        {8536, ";"},
        {8539, "EndTrackKern"},
        {8540, "StartFontMetrics"},
        {8550, "Private"},
        {8580, "-|"},
        {8597, "def"},
        {8888, "invalid expression "},
    };
    for (const auto& c : cases) EXPECT_EQ(LoadString(c.id), c.text) << c.id;
    EXPECT_FALSE(HasString(81));   // the strictness key has no string of its own
    EXPECT_TRUE(LoadString(81).empty());
}

TEST(StringTable, CommandNames) {
    EXPECT_EQ(CommandName(2, 0), "UNKNOWN");
    EXPECT_EQ(CommandName(12, 6), "seac");
    EXPECT_EQ(CommandName(40, 0), "40");
    EXPECT_EQ(CommandName(13, 0), "hsbw");
    EXPECT_EQ(CommandName(31, 0), "hcurveto");
    EXPECT_EQ(CommandName(12, 33), "setcurrentpoint");
    EXPECT_EQ(CommandName(12, 34), "UNKNOWN");
    EXPECT_EQ(CommandName(0, 0), "UNKNOWN");
}

}  // namespace
}  // namespace wxr
