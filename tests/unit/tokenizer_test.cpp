/*
 * Runs the tokenizer over small texts written to a temporary directory and compares the tokens
 * that come out. A ReadingJob carries the shared state: ReadToken returns the token's text and
 * leaves its class, numeric values and the previous literal name in job.reading.tok, while
 * failures land in job.status. A stream must therefore be opened before the first read, and the
 * order of reads matters, since lastName and a pending delimiter carry over from one call to the
 * next. The later tests cover stream positions, the 255-byte limit, end of file, pushed-back
 * characters, the trace and the switch to eexec data.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <vector>

#include "fontprog/font_stream.h"
#include "model/job.h"
#include "font_stream_fixture.h"
#include "fontprog/tokenizer.h"

namespace wxr {
namespace {

using namespace fixture;

// One expected token. In the tables below cls is 1 for a plain word, 2 for a string, 3 to 6 for {
// } [ ], 8 for a comment, 9 for a literal name, 10 for an integer and 11 for a real. ival and rval
// are compared for the two number classes alone, so other rows leave them at 0.
struct Tok {
    int cls;
    std::string text;
    std::int32_t ival = 0;
    float rval = 0;
};

// input is a std::string and not a char pointer, so that a case can hold a zero byte in the
// middle.
struct TokCase {
    const char* what;
    std::string input;
    std::vector<Tok> want;
};

// Reads every token of input (given as a companion text) and compares.
void CheckTokens(const TokCase& c) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ReadingJob job;
    // An ASSERT leaves only this helper, so after a failed case the caller's loop still goes on to
    // the next one.
    ASSERT_TRUE(OpenTextStream(job.reading, job.status, dir.write("t.txt", c.input)));
    for (const Tok& w : c.want) {
        std::string_view got = ReadToken(job.reading, job.status);
        // Checked before the text is compared: once the job has failed, the remaining expected
        // tokens would only add misleading mismatches.
        ASSERT_FALSE(job.failed()) << "error " << job.status.ErrorCode << " before " << w.text;
        EXPECT_EQ(got, w.text);
        EXPECT_EQ(job.reading.tok.tokenClass, w.cls) << w.text;
        // Both values are checked for either number class, because a token carries both. "2.5" is
        // a real 2.5 with the integer 2, and "2147483648" is a real whose integer stops at
        // INT32_MAX.
        if (w.cls == tc::Integer || w.cls == tc::Real) {
            EXPECT_EQ(job.reading.tok.intValue, w.ival) << w.text;
            EXPECT_FLOAT_EQ(job.reading.tok.realValue, w.rval) << w.text;
        }
    }
    // The loop above sees only as many tokens as were expected; this catches input that yields
    // more.
    EXPECT_TRUE(StreamDone(job.reading)) << "tokens left after " << c.what;
}

TEST(Tokenizer, ClassesAndTexts) {
    // 300 bytes in all, beyond the 255 a token holds. The comment comes back as its first 255
    // bytes with class 100, and the rest is skipped, so the next token is "after".
    const std::string comment300 = "%" + std::string(299, 'c');
    // Less obvious rows: 16#ffffffff fills all 32 bits and reads as -1; radix 2 and radix 36 stay
    // plain words; escapes in strings are kept undecoded; a hex string yields class 2 with no
    // text. The control-byte row passes its length, 7, because a plain literal would end at the
    // zero byte; there 0x01, tab and zero separate words, but 0x7F is a word of its own.
    const TokCase cases[] = {
        {"names and def", "/Alpha /Beta def", {{9, "Alpha"}, {9, "Beta"}, {1, "def"}}},
        {"radix numbers", "16#FF 8#17 10#99 2#101 36#Z 16#ffffffff",
         {{10, "16#FF", 255, 255}, {10, "8#17", 15, 15}, {10, "10#99", 99, 99}, {1, "2#101"}, {1, "36#Z"},
          {10, "16#ffffffff", -1, -1}}},
        {"bad radix digits", "8#9 16# 16#G", {{1, "8#9"}, {1, "16#"}, {1, "16#G"}}},
        {"decimal integers", "0 -17 +5 2147483647 -2147483648",
         {{10, "0", 0, 0}, {10, "-17", -17, -17}, {10, "+5", 5, 5}, {10, "2147483647", 2147483647, 2147483647.0f},
          {10, "-2147483648", INT32_MIN, -2147483648.0f}}},
        {"beyond 32 bits is real", "2147483648", {{11, "2147483648", INT32_MAX, 2147483648.0f}}},
        {"reals round halves to even", "0.5 1.5 2.5 -2.5 -0.6 .25 3. 1e2 1.5E-1",
         {{11, "0.5", 0, 0.5f}, {11, "1.5", 2, 1.5f}, {11, "2.5", 2, 2.5f}, {11, "-2.5", -2, -2.5f},
          {11, "-0.6", -1, -0.6f}, {11, ".25", 0, 0.25f}, {11, "3.", 3, 3.0f}, {11, "1e2", 100, 100.0f},
          {11, "1.5E-1", 0, 0.15f}}},
        {"not numbers", "1.2.3 - . e5 1e 0x10 inf nan",
         {{1, "1.2.3"}, {1, "-"}, {1, "."}, {1, "e5"}, {1, "1e"}, {1, "0x10"}, {1, "inf"}, {1, "nan"}}},
        {"nested string", "(a(b)c) x", {{2, "a(b)c"}, {1, "x"}}},
        {"escaped close", "(a\\)b) y", {{2, "a\\)b"}, {1, "y"}}},
        {"escapes stay", "(\\101\\n\\\\)", {{2, "\\101\\n\\\\"}}},
        {"string with line end", "(two\nlines)", {{2, "two\nlines"}}},
        {"hex string", "<48656C6C6F> z", {{2, ""}, {1, "z"}}},
        {"empty name", "/ def", {{9, "EMPTYPSNAME"}, {1, "def"}}},
        {"lone slash before bracket", "/[1]", {{9, "EMPTYPSNAME"}, {5, "["}, {10, "1", 1, 1}, {6, "]"}}},
        {"delimiters", "{[]}x{y}", {{3, "{"}, {5, "["}, {6, "]"}, {4, "}"}, {1, "x"}, {3, "{"}, {1, "y"}, {4, "}"}}},
        {"name ended by delimiter", "/a/b(c)/d[", {{9, "a"}, {9, "b"}, {2, "c"}, {9, "d"}, {5, "["}}},
        {"close paren and angle are word chars", "a)b c>d", {{1, "a)b"}, {1, "c>d"}}},
        {"comment", "% hello world\r\nnext", {{8, "% hello world"}, {1, "next"}}},
        {"comment ends a word", "abc%rest\nx", {{1, "abc"}, {8, "%rest"}, {1, "x"}}},
        {"long comment", comment300 + "\nafter", {{100, comment300.substr(0, 255)}, {1, "after"}}},
        {"control bytes separate", std::string("a\x01\x7f\tb\0c", 7), {{1, "a"}, {1, "\x7f"}, {1, "b"}, {1, "c"}}},
        {"last word without line end", "end", {{1, "end"}}},
    };
    for (const auto& c : cases) CheckTokens(c);
}

// The stream's place after each token: past the byte that ended a word or a name (a
// delimiter among those is kept for the next token, which then takes no byte), and at the
// end of the file for a last word without a line end; words near the end of the file and
// far from it, names longer and shorter than the one before.
TEST(Tokenizer, PlaceAfterEachToken) {
    // The state expected straight after one ReadToken. lastName is the literal name before the
    // current token, so a name does not show up in its own step.
    struct Step {
        int cls;
        const char* text;
        std::int32_t position;
        const char* lastName;
    };
    struct PlaceCase {
        const char* what;
        std::string input;
        std::vector<Step> steps;
    };
    // In "ab cd\n/nm[ 5 x" the name nm starts after the slash at offset 6 and is ended by the "["
    // at offset 9, which leaves the position at 10. The "[" is then delivered from the pending
    // slot, so its step also says 10. The final x ends at the file's length, 14, with no
    // terminator to step over.
    const PlaceCase cases[] = {
        {"short text", "ab cd\n/nm[ 5 x",
         {{1, "ab", 3, ""}, {1, "cd", 6, ""}, {9, "nm", 10, ""}, {5, "[", 10, "nm"}, {10, "5", 13, "nm"}, {1, "x", 14, "nm"}}},
        {"words far from the end", "alpha beta 12 /gamma delta\n" + std::string(20, ' ') + "omega",
         {{1, "alpha", 6, ""}, {1, "beta", 11, ""}, {10, "12", 14, ""}, {9, "gamma", 21, ""}, {1, "delta", 27, "gamma"},
          {1, "omega", 52, "gamma"}}},
        {"a shorter name after a longer one", "/longername /nm x\n",
         {{9, "longername", 12, ""}, {9, "nm", 16, "longername"}, {1, "x", 18, "nm"}}},
        {"sixteen and seventeen bytes", std::string(16, 'p') + " " + std::string(17, 'q') + " -3\n",
         {{1, "pppppppppppppppp", 17, ""}, {1, "qqqqqqqqqqqqqqqqq", 35, ""}, {10, "-3", 38, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ReadingJob job;
        ASSERT_TRUE(OpenTextStream(job.reading, job.status, dir.write("t.txt", c.input)));
        job.reading.tok.lastName.clear();
        for (const Step& w : c.steps) {
            EXPECT_EQ(ReadToken(job.reading, job.status), w.text);
            EXPECT_EQ(job.reading.tok.tokenClass, w.cls) << w.text;
            EXPECT_EQ(job.reading.stream.position, w.position) << w.text;
            // position and filePos must move together, also when a token comes from the pending
            // delimiter.
            EXPECT_EQ(job.reading.stream.filePos, static_cast<std::size_t>(w.position)) << w.text;
            EXPECT_EQ(job.reading.tok.lastName.view(), w.lastName) << w.text;
        }
        EXPECT_FALSE(job.failed());
    }
}

TEST(Tokenizer, TheLastNameIsThePreviousLiteralName) {
    TempDir dir;
    ReadingJob job;
    ASSERT_TRUE(OpenTextStream(job.reading, job.status, dir.write("t.txt", "/First /Second def 12 /Third")));
    // Each row is the token and the lastName seen with it. Words and numbers do not replace
    // lastName: it is still Second after def, after 12 and while Third is the current token.
    const char* want[][2] = {{"First", ""}, {"Second", "First"}, {"def", "Second"}, {"12", "Second"}, {"Third", "Second"}};
    for (auto& w : want) {
        EXPECT_EQ(ReadToken(job.reading, job.status), w[0]);
        EXPECT_EQ(job.reading.tok.lastName, w[1]) << w[0];
    }
}

TEST(Tokenizer, WordsLongerThan255AreCut) {
    TempDir dir;
    ReadingJob job;
    ASSERT_TRUE(OpenTextStream(job.reading, job.status, dir.write("t.txt", std::string(300, 'w') + " next")));
    EXPECT_EQ(ReadToken(job.reading, job.status), std::string(255, 'w'));
    // The other 45 bytes of the long word are dropped, not handed out as a second word.
    EXPECT_EQ(ReadToken(job.reading, job.status), "next");
}

TEST(Tokenizer, ReadingStopsAtAnError) {
    TempDir dir;
    ReadingJob job;
    ASSERT_TRUE(OpenTextStream(job.reading, job.status, dir.write("t.txt", "(never closed")));
    // The string is still open when the file ends, which is an error and not a shorter string.
    ReadToken(job.reading, job.status);
    EXPECT_EQ(job.status.ErrorCode, err::UnexpectedEof);
    ReadingJob job2;
    ASSERT_TRUE(OpenTextStream(job2.reading, job2.status, dir.write("u.txt", "word   ")));
    EXPECT_EQ(ReadToken(job2.reading, job2.status), "word");
    // A word followed only by blanks is read without error; the end of the file counts as a
    // failure only when a further token is asked for.
    EXPECT_FALSE(job2.failed());
    ReadToken(job2.reading, job2.status);   // only blanks are left: a token is asked for past the end
    EXPECT_EQ(job2.status.ErrorCode, err::UnexpectedEof);
}

TEST(Tokenizer, UngetCharKeepsOneDelimiter) {
    TempDir dir;
    ReadingJob job;
    ASSERT_TRUE(OpenTextStream(job.reading, job.status, dir.write("t.txt", "/Key x")));
    ReadToken(job.reading, job.status);
    ReadToken(job.reading, job.status);   // lastName is now Key
    // Both tokens of the text are used up by now, so the "[" read next can come only from the
    // pushed-back character.
    UngetChar(job.reading, job.status, '[');
    EXPECT_FALSE(job.failed());
    EXPECT_EQ(ReadToken(job.reading, job.status), "[");
    EXPECT_EQ(job.reading.tok.tokenClass, tc::LBracket);

    // A second pending character is only a complaint: tolerated normally, 8500 when strict.
    for (int strict : {0, 1}) {
        ReadingJob j;
        j.status.StrictLevel = static_cast<std::int16_t>(strict);
        ASSERT_TRUE(OpenTextStream(j.reading, j.status, dir.write("t.txt", "/Key x")));
        ReadToken(j.reading, j.status);
        ReadToken(j.reading, j.status);
        UngetChar(j.reading, j.status, '{');
        // '{' is still pending here, and there is room for one character. The complaint names the
        // last literal name, which is why the two reads above are needed.
        UngetChar(j.reading, j.status, ']');
        EXPECT_EQ(j.status.ErrorCode, strict ? err::Complaint : 0);
        EXPECT_EQ(j.status.ErrorText, strict ? "Can't unget symbol: /Key" : "");
        if (!strict) {
            EXPECT_EQ(ReadToken(j.reading, j.status), "]");   // the new character replaces the pending one
        }
    }
}

TEST(Tokenizer, BooleanAndNumberTests) {
    TempDir dir;
    ReadingJob job;
    ASSERT_TRUE(OpenTextStream(job.reading, job.status, dir.write("t.txt", "true false True 3 3.5 x")));
    ReadToken(job.reading, job.status);
    EXPECT_TRUE(TokenIsBoolean(job.reading));
    EXPECT_TRUE(job.reading.tok.boolValue);
    ReadToken(job.reading, job.status);
    EXPECT_TRUE(TokenIsBoolean(job.reading));
    EXPECT_FALSE(job.reading.tok.boolValue);
    // Case matters: "True" is an ordinary word.
    ReadToken(job.reading, job.status);
    EXPECT_FALSE(TokenIsBoolean(job.reading));
    ReadToken(job.reading, job.status);
    EXPECT_TRUE(TokenIsInteger(job.reading));
    EXPECT_FALSE(TokenIsReal(job.reading));
    // TokenIsNumber accepts both number classes, while the integer and real tests exclude each
    // other: 3 is only an integer and 3.5 only a real.
    EXPECT_TRUE(TokenIsNumber(job.reading));
    ReadToken(job.reading, job.status);
    EXPECT_FALSE(TokenIsInteger(job.reading));
    EXPECT_TRUE(TokenIsReal(job.reading));
    EXPECT_TRUE(TokenIsNumber(job.reading));
    ReadToken(job.reading, job.status);
    EXPECT_FALSE(TokenIsNumber(job.reading));
}

// The token trace writes one line per token to standard output when option byte 16 is set.
TEST(Tokenizer, TokenTraceGoesToStandardOutput) {
    TempDir dir;
    for (bool on : {false, true}) {
        ImportOptions options;
        options.set(opt::TokenTrace, on);
        ReadingJob job;
        // The option reaches the tokenizer through the settings, so they are built from the
        // options before the stream is opened and read.
        job.reading.settings = ReadingSettings::From(&options, Language::Stored);
        ASSERT_TRUE(OpenTextStream(job.reading, job.status, dir.write("t.txt", "/Name (str) 12 ")));
        // Capturing starts after the open, so the output holds just what the three reads print.
        testing::internal::CaptureStdout();
        ReadToken(job.reading, job.status);
        ReadToken(job.reading, job.status);
        ReadToken(job.reading, job.status);
        // Pushes out what stdio still buffers, so that the text is in the capture before it is
        // collected.
        std::fflush(stdout);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, on ? "Name\nstr\n12\n" : "");
    }
}

TEST(Tokenizer, FontProgramTokensAcrossEexec) {
    TempDir dir;
    const std::string text = "%!PS-AdobeFont-1.0: T\n/FontName /T def\ncurrentfile eexec\n";
    const std::string priv = "dup /Private 5 dict dup begin /BlueValues [1 2] def end closefile\n";
    // The same program is built with two values of perLine; the tokens must not depend on it.
    for (std::size_t perLine : {std::size_t{0}, std::size_t{64}}) {
        ReadingJob job;
        ASSERT_TRUE(OpenFontStream(job.reading, job.status, dir.write("f.pfa", Pfa(text, priv, perLine))));
        std::vector<std::string> toks;
        while (!job.failed()) {
            std::string t(ReadToken(job.reading, job.status));
            toks.push_back(t);
            // The bytes after the word eexec are encrypted, so decryption has to start before the
            // next ReadToken. The token is copied into t first and stored before the test, so
            // eexec and closefile both appear in the list.
            if (t == "eexec") StartEexec(job.reading);
            // Stops at the last token of the private part, so that nothing behind it is read as a
            // token.
            if (t == "closefile") break;
        }
        ASSERT_FALSE(job.failed()) << job.status.ErrorCode;
        const std::vector<std::string> want = {"%!PS-AdobeFont-1.0: T", "FontName", "T", "def", "currentfile", "eexec",
                                               "dup", "Private", "5", "dict", "dup", "begin", "BlueValues", "[", "1",
                                               "2", "]", "def", "end", "closefile"};
        EXPECT_EQ(toks, want);
    }
}

}  // namespace
}  // namespace wxr
