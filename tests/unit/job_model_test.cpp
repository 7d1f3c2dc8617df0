/*
 * Checks text cutting and failure recording on small values built inside each test. CutChars
 * counts characters, not bytes, while the fixed-size text drops what exceeds its room. A job's
 * status holds on to the first failure until a fresh status is assigned; failAs can change the
 * code but leaves the text.
 */
#include <gtest/gtest.h>

#include "pipeline/import_job.h"
#include "model/progress_sink.h"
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
    EXPECT_EQ(job.status.ErrorCode, 8000);
    EXPECT_EQ(job.status.ErrorText.size(), 50u);
    job.outcome.setResultPath(std::string(200, 'p'));
    EXPECT_EQ(job.outcome.resultPath().size(), 79u);
}

TEST(Diagnostics, TheFirstFailureStaysUntilTheStatusIsCleared) {
    ImportJob job;
    job.SetError(err::StackEmpty, "first");
    job.SetError(err::FileWrite, "second");
    // A failure without text, a false condition and a progress poll must each leave the first code
    // and text alone.
    job.status.fail(err::Cancelled);
    job.status.complain(false, "third");
    job.progress().poll(job.status);
    EXPECT_EQ(job.status.ErrorCode, err::StackEmpty);
    EXPECT_EQ(job.status.ErrorText, "first");
    job.status = {};
    EXPECT_FALSE(job.failed());
    job.SetError(err::FileWrite, "later");
    EXPECT_EQ(job.status.ErrorCode, err::FileWrite);
}

TEST(Diagnostics, FailAsKeepsTheTextOfARecordedFailure) {
    struct Case { bool before; std::int16_t code; const char* text; };
    const Case cases[] = {
        {true, err::NotPfb, "Bad file - tag missing - 8001"},
        {false, err::NotPfb, ""},
    };
    // With BadFileSize recorded, the code becomes NotPfb and the text stays; on a fresh status the
    // same call sets the code and the text remains empty.
    for (const Case& c : cases) {
        Diagnostics status;
        if (c.before) status.fail(err::BadFileSize, c.text);
        status.failAs(c.code);
        EXPECT_EQ(status.ErrorCode, c.code);
        EXPECT_EQ(status.ErrorText, c.text);
    }
}

}  // namespace
}  // namespace wxr
