// Breaking texts into lines of a width: after blanks, after "/", at line breaks, and
// inside a word wider than the line; measured here one unit per character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/text_lines.h"

namespace wxr {
namespace {

// One unit per character (a UTF-8 sequence counts once).
int Characters(std::string_view s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

TEST(TextLines, BreakAtBlanksSlashesLineBreaksAndInsideLongWords) {
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"short", 10, {"short"}},
        {"two words", 5, {"two", "words"}},
        {"two   words", 6, {"two", "words"}},                       // the blanks go with the break
        {"Can't open /usr/share/fonts/type1", 16, {"Can't open /usr/", "share/fonts/", "type1"}},
        {"/a/b/c", 4, {"/a/", "b/c"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},                  // a word wider than the line
        {"ab abcdefgh", 4, {"ab", "abcd", "efgh"}},
        {"жжжжжж", 4, {"жжжж", "жж"}},                              // between characters, not bytes
        {"one\ntwo", 20, {"one", "two"}},
        {"one\n\ntwo", 20, {"one", "", "two"}},
        {"x", 0, {"x"}},                                            // one character at least
        {"", 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> got;
        for (auto line : screen::BreakTextLines(c.text, c.width, Characters)) got.emplace_back(line);
        EXPECT_EQ(got, c.lines);
    }
}

}  // namespace
}  // namespace wxr
