#include <gtest/gtest.h>

#include "model/job.h"
#include "model/text.h"

namespace wxr {
namespace {

TEST(Text, CutCharsNeverSplitsACharacter) {
    EXPECT_EQ(CutChars("abcdef", 3), "abc");
    EXPECT_EQ(CutChars("абвгд", 2), "аб");     // two-byte characters
    EXPECT_EQ(CutChars("ab", 50), "ab");
    FixedText<4> t;
    t.assign("abcdefgh");
    EXPECT_EQ(t.view(), "abcd");
    EXPECT_FALSE(t.push('x'));
}

TEST(ImportJob, ErrorTextIsCutAtFiftyCharacters) {
    ImportJob job;
    job.SetError(err::FileNotFound, std::string(80, 'x'));
    EXPECT_EQ(job.ErrorCode, 8000);
    EXPECT_EQ(job.ErrorText.size(), 50u);
    job.setResultPath(std::string(200, 'p'));
    EXPECT_EQ(job.resultPath().size(), 79u);
}

}  // namespace
}  // namespace wxr
