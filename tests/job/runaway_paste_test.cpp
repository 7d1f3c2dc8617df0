// A pasted subroutine that calls itself ends the job with the interpreter's overflow
// message, at once, and leaves no exchange file.
#include <gtest/gtest.h>

#include <chrono>

#include "fault_font.h"
#include "support/fonts.h"
#include "support/import_runner.h"

namespace wxr {
namespace {

// Builds one font per table row, imports it and checks how the job ended; the rows differ in the
// call form by which subroutine 6 reaches itself and in what switches pasting on.
TEST(RunawayPaste, SelfCallingSubroutineEndsTheJobWithTheOverflowError) {
    struct Case {
        const char* what;
        std::string subrs;
        std::string glyph;
        // False leaves the option untouched, so pasting has to come from the font itself.
        bool paste;
    } cases[] = {
        {"ordinary call", "@subr 6\n6 callsubr\n", "0 500 hsbw 0 0 rmoveto 6 callsubr endchar", true},
        {"hint subroutine", "@subr 6\n6 4 callsubr\n", "0 500 hsbw 0 0 rmoveto 6 4 callsubr endchar", true},
        {"inline hint replacement", "@subr 6\n6 1 3 callothersubr pop callsubr\n",
         "0 500 hsbw 0 0 rmoveto 6 1 3 callothersubr pop callsubr endchar", true},
        // Default options: subroutine 7 takes its caller's operands, so the job pastes.
        {"pasting turned on by the font", "@subr 6\n6 callsubr\n@subr 7\nhstem return\n",
         "0 500 hsbw 0 0 rmoveto 6 callsubr endchar", false},
    };
    for (const Case& c : cases) {
        const std::string path = test::BuildFont(test::FaultFontSource(c.subrs, c.glyph));
        ASSERT_FALSE(path.empty());
        // Started after the font is built, so only the import counts towards the limit.
        const auto start = std::chrono::steady_clock::now();
        auto run = test::RunImport(path, [&](ImportOptions& o) {
            if (c.paste) o.set(opt::PasteSubrs, true);
        });
        // Checked only once the import has returned: a slow run fails here, an endless one would
        // hang the test.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what;
        EXPECT_EQ(run->result, err::StackOverflow) << c.what;
        EXPECT_TRUE(run->exchangePath.empty()) << c.what;
        EXPECT_TRUE(run->leftovers.empty()) << c.what;
        // Must be fatal, since the next check reads element 0.
        ASSERT_EQ(run->messages.messages.size(), 1u) << c.what;
        // rfind from position 0 is a prefix test; whatever follows "callsubr" may vary.
        EXPECT_EQ(run->messages.messages[0].rfind("Операционный стек переполнен. callsubr", 0), 0u)
            << c.what << ": " << run->messages.messages[0];
    }
}

}  // namespace
}  // namespace wxr
