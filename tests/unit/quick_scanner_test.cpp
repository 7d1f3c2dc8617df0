/*
 * Runs the scanner over small files written to a temporary directory and checks the tokens,
 * decoded strings, comments and numbers it yields. A file is opened first, then ScanToken moves
 * through it one token at a time, and the word, string and number calls refer to the token just
 * read. ScanAll gathers a whole scan into a list that can be compared in one step. Fonts in
 * segments are read one segment at a time: End comes at the end of the current one, and
 * SelectSegment starts another or the same one again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "font_stream_fixture.h"
#include "fontprog/quick_scanner.h"

namespace wxr {
namespace {

using namespace fixture;

// Numbers count as words here, because the scanner leaves their conversion to ScanNumber.
struct Item {
    std::int16_t code;
    std::string text;   // word or string; unused for brackets
};

std::vector<Item> ScanAll(QuickScanner& q) {
    std::vector<Item> out;
    // The limit keeps a scanner that never reports End from hanging the test; the overlong list
    // then fails the comparison.
    for (int guard = 0; guard < 100000; ++guard) {
        std::int16_t c = q.ScanToken();
        if (c == qs::End) break;
        out.push_back({c, c == qs::Word ? std::string(q.Word()) : c == qs::String ? std::string(q.String()) : ""});
    }
    return out;
}

std::vector<Item> ScanText(const TempDir& dir, std::string_view text) {
    QuickScanner q;
    // The result is ignored on purpose: these texts carry no font tag, so the call returns false
    // although the file is open and can be scanned.
    q.OpenQuickScan(dir.write("q.txt", text));
    return ScanAll(q);
}

bool operator==(const Item& a, const Item& b) { return a.code == b.code && a.text == b.text; }
// The test library calls this when a comparison fails. PrintToString quotes the text and escapes
// control characters, which would otherwise be invisible.
void PrintTo(const Item& i, std::ostream* os) { *os << i.code << ":" << testing::PrintToString(i.text); }

TEST(QuickScanner, StringEscapesAreDecoded) {
    struct Case {
        const char* what;
        std::string input;
        std::string want;
    };
    // An octal escape takes at most three digits and keeps the low byte: \777 is 511, which leaves
    // 255, and \1012 is the letter A followed by a 2. It ends early at a character that is no
    // octal digit, so \12y is a line feed and y. The expected text with a zero byte needs its
    // length of 5 given, or it would end at once.
    const Case cases[] = {
        {"octal", "(\\101BC)", "ABC"},
        {"backslash newline joins", "(line one \\\nline two)", "line one line two"},
        {"backslash CR LF joins", "(ab\\\r\ncd)", "abcd"},
        {"backslash CR joins", "(ab\\\rcd)", "abcd"},
        {"letters", "(\\n\\r\\t\\b\\f\\a\\v)", "\n\r\t\b\f\a\v"},
        {"quoted", "(\\(\\)\\\\)", "()\\"},
        {"other stays", "(\\q\\8)", "\\q\\8"},
        {"short octal", std::string("(\\0x\\12y\\7)"), std::string("\0x\ny\a", 5)},
        {"octal wraps to a byte", "(\\777)", "\xFF"},
        {"four digits", "(\\1012)", "A2"},
        {"CR becomes LF", "(a\r\nb\rc\nd)", "a\nb\nc\nd"},
        {"nesting", "(x (y) z)", "x (y) z"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The extra word shows that the string ended at the right parenthesis. A wrong count of
        // nested or escaped ones would swallow it or split the string.
        auto items = ScanText(dir, c.input + " after");
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0], (Item{qs::String, c.want}));
        EXPECT_EQ(items[1], (Item{qs::Word, "after"}));
    }
}

TEST(QuickScanner, TokenCodes) {
    TempDir dir;
    auto items = ScanText(dir,
                          "%!comment line\r\n/FontName /Abc def [1 2]{x}//Imm <41 42> a)b c>d e/f g(s)h% tail");
    // The brackets give minus the sum of 256 and their character code: the opening square bracket
    // is 91, hence -347. Angle brackets and a stray closing parenthesis only separate words. A
    // slash starts a new word, but a double slash stays together, and a percent sign ends the word
    // before it.
    const std::vector<Item> want = {
        {qs::Word, "/FontName"}, {qs::Word, "/Abc"}, {qs::Word, "def"},  {-347, ""},        {qs::Word, "1"},
        {qs::Word, "2"},         {-349, ""},         {-379, ""},         {qs::Word, "x"},   {-381, ""},
        {qs::Word, "//Imm"},     {qs::Word, "41"},   {qs::Word, "42"},   {qs::Word, "a"},   {qs::Word, "b"},
        {qs::Word, "c"},         {qs::Word, "d"},    {qs::Word, "e"},    {qs::Word, "/f"},  {qs::Word, "g"},
        {qs::String, "s"},       {qs::Word, "h"},
    };
    EXPECT_EQ(items, want);
}

TEST(QuickScanner, CommentsGoToTheCommentBuffer) {
    TempDir dir;
    QuickScanner q;
    q.OpenQuickScan(dir.write("c.txt", "%first\r\nword %" + std::string(400, 'c') + "\nnext"));
    EXPECT_EQ(q.ScanToken(), qs::Word);
    EXPECT_EQ(q.Word(), "word");
    // The line end is not part of the comment, and reading "word" has not yet touched the comment
    // behind it.
    EXPECT_EQ(q.Comment(), "%first");
    EXPECT_EQ(q.ScanToken(), qs::Word);
    // The long comment is still read to its line end, so none of its dropped text turns up as a
    // word.
    EXPECT_EQ(q.Word(), "next");
    EXPECT_EQ(q.Comment().size(), 255u);   // text beyond the buffer is dropped
}

TEST(QuickScanner, ScanNumber) {
    struct Case {
        const char* word;
        bool ok;
        std::int32_t value;
    };
    // The part before # is a radix from 2 to 36, and each digit must be below it: 36#zz is 35 * 36
    // + 35 = 1295, while 8#9 is refused. A number one past the largest 32-bit value is refused,
    // not wrapped.
    const Case cases[] = {
        {"123", true, 123},   {"-5", true, -5},      {"+7", true, 7},         {"16#ff", true, 255},
        {"16#FF", true, 255}, {"36#zz", true, 1295}, {"2#101", true, 5},      {"8#17", true, 15},
        {"37#1", false, 0},   {"1#0", false, 0},     {"8#9", false, 0},       {"1.5", false, 0},
        {"abc", false, 0},    {"#1", false, 0},      {"16#", false, 0},       {"-", false, 0},
        {"2147483647", true, 2147483647},            {"2147483648", false, 0},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        QuickScanner q;
        q.OpenQuickScan(dir.write("n.txt", c.word));
        ASSERT_EQ(q.ScanToken(), qs::Word);
        // No case expects this value, so a success that forgets to store its result is noticed.
        std::int32_t v = -12345;
        EXPECT_EQ(q.ScanNumber(v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

// A charstring encrypted with the charstring key.
Bytes CharstringBytes(std::string_view plain) { return Encrypt(plain, test::kCharstringKey); }

TEST(QuickScanner, PfbSegmentsWithDecryptionAndCharstrings) {
    TempDir dir;
    const std::string cs = std::string("\x01\x02\x03\x04\x8b\x8b\x0d\x0e", 8);
    const Bytes csEnc = CharstringBytes(cs);
    // Enough text that the decrypted segment spans several blocks.
    std::string filler;
    // Each line has exactly one def and the rest of the segment has none. The count of 3000 below
    // would change if a token were lost or split where two blocks meet.
    for (int i = 0; i < 3000; ++i) filler += "/k" + std::to_string(i) + " " + std::to_string(i) + " def\n";
    const std::string priv = "dup /Private 8 dict dup begin\n" + filler + "/CharStrings 1 dict dup begin\n/A 8 RD " +
                             csEnc + " ND\nend closefile\n";
    const std::string text = "%!PS-AdobeFont-1.0: Quick 1\n/FullName (Quick \\(Test\\)) readonly def\ncurrentfile eexec\r";
    const Bytes pfb = Pfb(text, priv, std::string(64, '0') + "\ncleartomark\n");
    ASSERT_GT(priv.size(), 2 * QuickScanner::kBlockSize);

    QuickScanner q;
    ASSERT_TRUE(q.OpenQuickScan(dir.write("q.pfb", pfb)));
    auto seg1 = ScanAll(q);
    const std::vector<Item> want1 = {{qs::Word, "/FullName"}, {qs::String, "Quick (Test)"}, {qs::Word, "readonly"},
                                     {qs::Word, "def"},       {qs::Word, "currentfile"},   {qs::Word, "eexec"}};
    EXPECT_EQ(seg1, want1);

    q.SelectSegment(2);
    int defs = 0;
    bool sawCharstring = false;
    std::string last;
    // ScanAll cannot be used here: the bytes after RD are binary and must be taken by count before
    // the next token is scanned.
    for (int guard = 0; guard < 100000; ++guard) {
        std::int16_t c = q.ScanToken();
        if (c == qs::End) break;
        if (c != qs::Word) continue;
        std::string w(q.Word());
        if (w == "def") ++defs;
        if (w == "RD") {
            // The length stands just before RD, so the previous word has to be remembered.
            ASSERT_EQ(last, "8");
            q.ReadCharstringBytes(8);
            // All 8 bytes come back, the first four included: the call decrypts the charstring but
            // does not strip its leading bytes.
            EXPECT_EQ(q.String(), cs);
            sawCharstring = true;
        }
        last = w;
    }
    EXPECT_EQ(defs, 3000);
    EXPECT_TRUE(sawCharstring);
    EXPECT_EQ(last, "closefile");

    q.SelectSegment(3);
    auto seg3 = ScanAll(q);
    ASSERT_EQ(seg3.size(), 2u);
    EXPECT_EQ(seg3[1], (Item{qs::Word, "cleartomark"}));

    q.SelectSegment(1);   // again from the start
    EXPECT_EQ(q.ScanToken(), qs::Word);
    EXPECT_EQ(q.Word(), "/FullName");
}

TEST(QuickScanner, RecognisesTheFontTags) {
    TempDir dir;
    struct Case {
        std::string bytes;
        bool type1;
    };
    // The third case shares its start with the first but is no font tag. In the segmented files
    // the tag is looked for behind the segment header, not at the first byte.
    const Case cases[] = {
        {"%!PS-AdobeFont-1.0: Foo 001\n", true},
        {"%!FontType1-1.0: Foo 001\n", true},
        {"%!PS-Adobe-3.0 Resource-Font\n", false},
        {"StartFontMetrics 2.0\n", false},
        {Segment(1, "%!FontType1-1.0: X\n") + Segment(2, "abcdef") + Segment(1, "x") + EofSegment(), true},
        {Segment(1, "hello\n") + EofSegment(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 20));
        QuickScanner q;
        EXPECT_EQ(q.OpenQuickScan(dir.write("t.bin", c.bytes)), c.type1);
        // The file stays open whether or not a tag was recognised, so the caller can still scan it
        // as another kind of file.
        EXPECT_TRUE(q.IsOpen());
    }
}

// Without an open file each scan reports End, also after a segment is selected or the scanner is
// closed again, so callers need no check of their own.
TEST(QuickScanner, UnreadableFileEndsAtOnce) {
    QuickScanner q;
    EXPECT_FALSE(q.OpenQuickScan("/nonexistent/font.pfb"));
    EXPECT_FALSE(q.IsOpen());
    EXPECT_EQ(q.ScanToken(), qs::End);
    q.SelectSegment(2);
    EXPECT_EQ(q.ScanToken(), qs::End);
    q.CloseQuickScan();
    EXPECT_EQ(q.ScanToken(), qs::End);
}

// A file without segment headers has nothing to choose from, so segment numbers 3 and 0 both go
// back to its start and give the same three tokens.
TEST(QuickScanner, PfaSegmentsAreTheWholeFile) {
    TempDir dir;
    QuickScanner q;
    ASSERT_TRUE(q.OpenQuickScan(dir.write("a.pfa", "%!PS-AdobeFont-1.0: A\n/a 1 def\n")));
    EXPECT_EQ(ScanAll(q).size(), 3u);
    q.SelectSegment(3);
    EXPECT_EQ(ScanAll(q).size(), 3u);
    q.SelectSegment(0);
    EXPECT_EQ(ScanAll(q).size(), 3u);
}

}  // namespace
}  // namespace wxr
