/*
 * Checks the functions that turn tokens into values: number arrays, scalars, dictionary sizes,
 * skipped procedures and the words that stand for the charstring procedures. They work on the
 * current token of a ReadingJob, and many of the tests read a key first so that it becomes
 * lastName and can be named in a complaint. A complaint goes through job.status: at StrictLevel 0
 * it is ignored and reading goes on with a fallback value, and at level 1 it sets err::Complaint
 * and a text. Several cases are therefore run at both levels.
 */
#include <gtest/gtest.h>

#include <array>

#include "fontprog/font_stream.h"
#include "model/job.h"
#include "font_stream_fixture.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "resources/strings.h"

namespace wxr {
namespace {

using namespace fixture;

// A job reading the given text, with its first token already read.
class Values : public testing::Test {
protected:
    // gtest builds a new fixture object for each test, so no stream, token or error carries over
    // between tests. Loops that need a clean state for each case make their own local ReadingJob
    // instead.
    ReadingJob job;
    TempDir dir;
    // Writes text to a file and opens it, by default leaving its first token current. The strict
    // level is set before the open, so it holds for the first read too.
    void Open(std::string_view text, int strict = 0, bool readFirst = true) {
        job.status.StrictLevel = static_cast<std::int16_t>(strict);
        ASSERT_TRUE(OpenTextStream(job.reading, job.status, dir.write("v.txt", text)));
        if (readFirst) ReadToken(job.reading, job.status);
    }
};

TEST_F(Values, IntArrayStopsAtMaxAndLeavesTheRest) {
    // The key is read first, so lastName names it in any complaint.
    Open("/BlueValues [1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16] def");
    // Moves from the key to the "[", which has to be the current token when ReadIntArray is
    // called.
    ReadToken(job.reading, job.status);
    std::array<std::int16_t, 16> slots{};
    // A marker that the text does not contain, so a write past the fourteenth slot would show.
    slots.fill(-99);
    EXPECT_EQ(ReadIntArray(job.reading, job.status, job.reading.settings.language, slots.data(), 14), 14);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(slots[i], i + 1);
    EXPECT_EQ(slots[14], -99);
    EXPECT_EQ(slots[15], -99);
    EXPECT_FALSE(job.failed());
    // Of the sixteen numbers 14 are stored, and 15 and 16 are read past while the closing bracket
    // is looked for. The bracket itself is then still unread, which is tolerated at level 0.
    EXPECT_EQ(ReadToken(job.reading, job.status), "]");
    EXPECT_EQ(ReadToken(job.reading, job.status), "def");
}

TEST_F(Values, ArraysInBracketsBracesAndEmpty) {
    struct Case {
        const char* text;
        int max;
        int count;
        std::vector<std::int16_t> values;
        const char* next;   // the token after the array
    };
    // In "{5 ] 7}" the "]" counts as an element that is no number, so it repeats the 5 before it.
    // Reals are rounded with halves going to the even neighbour: 1.5 and 2.5 both give 2, and -0.5
    // gives 0. 70000 does not fit 16 bits and keeps its low part, 70000 - 65536 = 4464.
    const Case cases[] = {
        {"[-20 0 700 720] x", 14, 4, {-20, 0, 700, 720}, "x"},
        {"{5 6 7} x", 14, 3, {5, 6, 7}, "x"},
        {"{5 ] 7} x", 14, 3, {5, 5, 7}, "x"},   // "]" does not close a braced array
        {"[] x", 14, 0, {}, "x"},
        {"[1.5 2.5 -0.5] x", 14, 3, {2, 2, 0}, "x"},
        {"[1 2 3] x", 2, 2, {1, 2}, "x"},       // one extra element: the closing bracket is found
        {"[70000] x", 14, 1, {4464}, "x"},      // stored as int16
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ReadingJob j;
        ASSERT_TRUE(OpenTextStream(j.reading, j.status, dir.write("a.txt", c.text)));
        // These texts have no key, so a single read already makes the opening bracket current.
        ReadToken(j.reading, j.status);
        std::array<std::int16_t, 16> slots{};
        slots.fill(-99);
        EXPECT_EQ(ReadIntArray(j.reading, j.status, j.reading.settings.language, slots.data(), c.max), c.count);
        for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(slots[i], c.values[i]) << i;
        // The slot behind the last stored element must be untouched. With max at most 14, the
        // index stays inside the 16 slots.
        EXPECT_EQ(slots[static_cast<std::size_t>(c.count)], -99);
        EXPECT_EQ(ReadToken(j.reading, j.status), c.next);
        EXPECT_FALSE(j.failed());
    }
}

TEST_F(Values, RealArray) {
    Open("/StemSnapH [88.5 93 100.25] def");
    ReadToken(job.reading, job.status);
    std::array<float, 12> slots{};
    EXPECT_EQ(ReadRealArray(job.reading, job.status, job.reading.settings.language, slots.data(), 12), 3);
    EXPECT_FLOAT_EQ(slots[0], 88.5f);
    EXPECT_FLOAT_EQ(slots[1], 93.0f);
    EXPECT_FLOAT_EQ(slots[2], 100.25f);
    // The array starts zeroed and the three numbers fill slots 0 to 2, so this one was not
    // written.
    EXPECT_EQ(slots[3], 0.0f);
}

TEST_F(Values, NonNumberInsideArrayToleratedOrStrict) {
    for (int strict : {0, 1}) {
        SCOPED_TRACE(strict);
        ReadingJob j;
        j.status.StrictLevel = static_cast<std::int16_t>(strict);
        ASSERT_TRUE(OpenTextStream(j.reading, j.status, dir.write("a.txt", "/BlueValues [-10 abc 500 510] def")));
        ReadToken(j.reading, j.status);
        // Reading the "[" also moves BlueValues into lastName, and the strict text below needs it
        // there.
        ReadToken(j.reading, j.status);
        std::array<std::int16_t, 14> slots{};
        int n = ReadIntArray(j.reading, j.status, j.reading.settings.language, slots.data(), 14);
        if (strict) {
            EXPECT_EQ(j.status.ErrorCode, err::Complaint);
            EXPECT_EQ(j.status.ErrorText, "Пропущено числовое значение: /BlueValues abc");
        } else {
            EXPECT_EQ(j.status.ErrorCode, 0);
            EXPECT_EQ(n, 4);
            // "abc" still takes a slot, so the numbers after it keep their places and the count is
            // 4, not 3.
            EXPECT_EQ(slots[1], -10);   // the previous number's value
            EXPECT_EQ(slots[2], 500);
        }
    }
}

TEST_F(Values, ArrayComplaintTexts) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The first case has a number where the array should open. The other two fill all four slots
    // and then find no closing bracket; the complaint names the bracket that matches the opening
    // one.
    const Case cases[] = {
        {"/BlueValues 5 def", "пропущен массив: /BlueValues"},
        {"/BlueValues [1 2 3 4", "/BlueValues: ] expected"},
        {"/OtherBlues {1 2 3 4", "/OtherBlues: } expected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ReadingJob j;
        j.status.StrictLevel = 1;
        // The extra numbers give the reader something to find in place of the bracket. Without
        // them the text would run out, and the end of the file is a different error.
        std::string text = std::string(c.text) + " 7 8 9 ";
        ASSERT_TRUE(OpenTextStream(j.reading, j.status, dir.write("a.txt", text)));
        ReadToken(j.reading, j.status);
        ReadToken(j.reading, j.status);
        std::array<std::int16_t, 4> slots{};
        ReadIntArray(j.reading, j.status, j.reading.settings.language, slots.data(), 4);
        EXPECT_EQ(j.status.ErrorCode, err::Complaint);
        EXPECT_EQ(j.status.ErrorText, c.message);
    }
}

TEST_F(Values, StoreAndReadScalars) {
    Open("/BlueScale 0.04379 /BlueFuzz 1 /Weird abc /Bold true /It True /Id 5000000 /x 2.6");
    std::int16_t i16 = 0;
    float f = 0;
    std::int32_t l = -1;
    // The Read functions fetch the next token themselves, so each call starts with the key as the
    // current token. The ReadToken calls in between step to the next key.
    EXPECT_FLOAT_EQ(ReadReal(job.reading, job.status, job.reading.settings.language), 0.04379f);   // lastName BlueScale
    ReadToken(job.reading, job.status);
    ReadInteger(job.reading, job.status, job.reading.settings.language, i16);
    EXPECT_EQ(i16, 1);
    ReadToken(job.reading, job.status);
    ReadReal(job.reading, job.status, job.reading.settings.language, f);   // "abc" is no number: the last number's value stays
    EXPECT_FLOAT_EQ(f, 1.0f);
    EXPECT_FALSE(job.failed());
    ReadToken(job.reading, job.status);
    EXPECT_TRUE(ReadBoolean(job.reading, job.status));
    ReadToken(job.reading, job.status);
    EXPECT_FALSE(ReadBoolean(job.reading, job.status));   // True with a capital T is not true
    ReadToken(job.reading, job.status);
    // 5000000 is too large for 16 bits, so it needs the 32-bit reader.
    ReadLong(job.reading, job.status, l);
    EXPECT_EQ(l, 5000000);
    ReadToken(job.reading, job.status);
    // The Store functions use the current token and read nothing, so 2.6 is fetched here once and
    // then stored three ways: as it is, and rounded to 3 for both integer types.
    ReadToken(job.reading, job.status);
    StoreReal(job.reading, job.status, job.reading.settings.language, f);
    EXPECT_FLOAT_EQ(f, 2.6f);
    StoreInteger(job.reading, job.status, job.reading.settings.language, i16);
    EXPECT_EQ(i16, 3);
    StoreLong(job.reading, l);
    EXPECT_EQ(l, 3);
}

TEST_F(Values, ScalarComplaintTexts) {
    struct Case {
        const char* text;
        // The store operations need their value token read first; the other three fetch it
        // themselves.
        int op;   // 0 read integer, 1 read real, 2 store integer, 3 store real, 4 dictionary size
        const char* message;
    };
    // 4.5 is a number but still draws a complaint where an integer is asked for. A string is
    // quoted without its parentheses, so "(a)" shows up as a.
    const Case cases[] = {
        {"/lenIV x", 0, "lenIV x - ожидается целое число."},
        {"/lenIV 4.5", 0, "lenIV 4.5 - ожидается целое число."},
        {"/BlueScale (a)", 1, "BlueScale a - Пропущено числовое значение."},
        {"/BlueFuzz q", 2, "BlueFuzz q - ожидается целое число."},
        {"/StdHW q", 3, "StdHW q - Пропущено числовое значение."},
        {"/Private dict", 4, "/Private - ошибка размера словаря."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (int strict : {0, 1}) {
            ReadingJob j;
            j.status.StrictLevel = static_cast<std::int16_t>(strict);
            ASSERT_TRUE(OpenTextStream(j.reading, j.status, dir.write("s.txt", std::string(c.text) + " ")));
            ReadToken(j.reading, j.status);
            std::int16_t i16 = 0;
            float f = 0;
            switch (c.op) {
            case 0: ReadInteger(j.reading, j.status, j.reading.settings.language, i16); break;
            case 1: ReadReal(j.reading, j.status, j.reading.settings.language, f); break;
            case 2: ReadToken(j.reading, j.status); StoreInteger(j.reading, j.status, j.reading.settings.language, i16); break;
            case 3: ReadToken(j.reading, j.status); StoreReal(j.reading, j.status, j.reading.settings.language, f); break;
            case 4: CheckDictSize(j.reading, j.status, j.reading.settings.language); break;
            }
            EXPECT_EQ(j.status.ErrorCode, strict ? err::Complaint : 0);
            // The expected text is cut to 50 as well, because complain shortens what it stores. At
            // level 0 neither code nor text may be set.
            EXPECT_EQ(j.status.ErrorText, strict ? std::string(CutChars(c.message, 50)) : std::string());
        }
    }
}

TEST_F(Values, DictSizeAcceptsAnInteger) {
    Open("/Private 8 dict", 1);
    // Reads the token after the name itself and leaves it current, so the caller can take the
    // size, 8, from tok.intValue.
    CheckDictSize(job.reading, job.status, job.reading.settings.language);
    EXPECT_FALSE(job.failed());
    EXPECT_EQ(job.reading.tok.intValue, 8);
}

TEST_F(Values, ComplainCutsAtFiftyAndKeepsTheFirstFailure) {
    job.status.StrictLevel = 1;
    // The first argument is the condition that should hold; true leaves the status alone even at
    // the strict level.
    job.status.complain(true, "fine");
    EXPECT_EQ(job.status.ErrorCode, 0);
    job.status.complain(false, std::string(60, 'z'));
    EXPECT_EQ(job.status.ErrorCode, err::Complaint);
    EXPECT_EQ(job.status.ErrorText, std::string(50, 'z'));
    // A later complaint must not overwrite the first, which is the one that tells where reading
    // went wrong.
    job.status.complain(false, "second");
    EXPECT_EQ(job.status.ErrorText, std::string(50, 'z'));
    ReadingJob tolerant;
    tolerant.status.complain(false, "ignored");
    EXPECT_EQ(tolerant.status.ErrorCode, 0);
    EXPECT_TRUE(tolerant.status.ErrorText.empty());
}

TEST_F(Values, SkipProcedureBalancesBraces) {
    Open("{ a { b { c } } d } after", 0);
    // Starts with the outer "{" already current. The depth goes 1, 2, 3 at the opening braces and
    // back to 0 at the last "}", which stays the current token, so the next read gives "after".
    SkipProcedure(job.reading, job.status);
    EXPECT_EQ(job.reading.tok.token, "}");
    EXPECT_EQ(ReadToken(job.reading, job.status), "after");
}

TEST_F(Values, SkipProcedureAndSkipUntilEndAtTheFileEnd) {
    Open("{ a { b ", 0);
    SkipProcedure(job.reading, job.status);
    EXPECT_EQ(job.status.ErrorCode, err::UnexpectedEof);
    // A new job, because the first one has already failed at the end of its file.
    ReadingJob j;
    ASSERT_TRUE(OpenTextStream(j.reading, j.status, dir.write("u.txt", "a b c currentfile eexec rest")));
    // No token is read beforehand: SkipUntil reads on its own and stops with the wanted word as
    // the current token, not the one behind it.
    SkipUntil(j.reading, j.status, "eexec");
    EXPECT_EQ(j.reading.tok.token, "eexec");
    EXPECT_EQ(ReadToken(j.reading, j.status), "rest");
    SkipUntil(j.reading, j.status, "never");
    EXPECT_EQ(j.status.ErrorCode, err::UnexpectedEof);
}

TEST_F(Values, ParseInteger) {
    struct Case {
        const char* text;
        std::int16_t value;
        bool ok;
    };
    // Blanks around the number are accepted, and so is radix form: 16#7F is 7 * 16 + 15 = 127. A
    // real is refused, not rounded.
    const Case cases[] = {{"42", 42, true},   {"-7", -7, true},  {" 12 ", 12, true}, {"16#7F", 127, true},
                          {"1.5", 0, false},  {"abc", 0, false}, {"", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ReadingJob j;
        // Refused text returns 0, which is also a valid value; only at the strict level does the
        // status tell the two apart.
        j.status.StrictLevel = 1;
        EXPECT_EQ(ParseInteger(j.status, c.text), c.value);
        EXPECT_EQ(j.status.ErrorCode, c.ok ? 0 : err::Complaint);
        if (!c.ok) {
            EXPECT_EQ(j.status.ErrorText, std::string("Invalid expression: ") + c.text);
        }
    }
}

TEST_F(Values, ProcedureWords) {
    job.reading.words.setDefaults();
    EXPECT_EQ(job.reading.words.rdWord, "string currentfile exch readstring pop");
    EXPECT_EQ(job.reading.words.ndWord, "noaccess def");
    EXPECT_EQ(job.reading.words.npWord, "noaccess put");
    // SynonymWord drops the first word of a phrase, so "noaccess def" gives "def". A single word
    // such as RD comes back whole.
    EXPECT_EQ(SynonymWord(job.reading.words.rdWord.view()), "currentfile exch readstring pop");
    EXPECT_EQ(SynonymWord(job.reading.words.ndWord.view()), "def");
    EXPECT_EQ(SynonymWord("RD"), "RD");
    // Each pair is a spelling and the letter of the field it must land in. Both common spellings
    // of each word are tried, and the later one replaces the earlier.
    const char* keys[][2] = {{"-|", "R"}, {"|-", "N"}, {"|", "P"}, {"RD", "R"}, {"ND", "N"}, {"NP", "P"}};
    for (auto& k : keys) {
        EXPECT_TRUE(SetProcedureWord(job.reading, k[0]));
        const auto& w = k[1][0] == 'R' ? job.reading.words.rdWord : k[1][0] == 'N' ? job.reading.words.ndWord : job.reading.words.npWord;
        EXPECT_EQ(w, k[0]);
    }
    // "def" is not one of the accepted spellings, so the call returns false and the ND set last in
    // the loop stays.
    EXPECT_FALSE(SetProcedureWord(job.reading, "def"));
    EXPECT_EQ(job.reading.words.ndWord, "ND");

    // Opening a font program sets the defaults again.
    const std::string font = "%!PS-AdobeFont-1.0: T\n/FontName /T def\ncurrentfile eexec\n";
    // The loop left RD in rdWord. Opening must put the default phrase back, or one font's words
    // would carry over to the next.
    ASSERT_TRUE(OpenFontStream(job.reading, job.status, dir.write("f.pfa", Pfa(font, "x", 0))));
    EXPECT_EQ(job.reading.words.rdWord, "string currentfile exch readstring pop");
}

}  // namespace
}  // namespace wxr
