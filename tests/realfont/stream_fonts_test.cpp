// Whole real font programs through the stream and the tokenizer, checked against
// FreeType (glyph count) and t1disasm (the decrypted dictionary lines).
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <algorithm>
#include <sstream>

#include "model/job.h"
#include "support/reading_job.h"
#include "fontprog/font_stream.h"
#include "fontprog/tokenizer.h"
#include "support/fonts.h"
#include "support/freetype_oracle.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

// Equality covers class and text, so a name and a word of the same spelling differ; the search in
// CrossCheckWithT1disasm relies on this.
struct Token {
    int cls;
    std::string text;
    bool operator==(const Token&) const = default;
};

struct Streamed {
    std::vector<Token> tokens;   // every token but the charstring bytes
    int charStrings = 0;         // binary entries after /CharStrings
    int subrs = 0;               // binary entries before it
    bool closefile = false;
    std::int16_t error = 0;
    std::string errorText;
    std::string randomBytes;
};

// Reads the font program as the dictionary readers do: "eexec" switches decryption on,
// the bytes after RD (or -|) are taken in bulk, "closefile" ends the encrypted part.
Streamed StreamFont(const std::string& path) {
    Streamed out;
    test::ReadingJob job;
    if (!OpenFontStream(job.reading, job.status, path)) {
        // A failed open may leave ErrorCode at 0, so NotPfb stands in and the caller does not take
        // the empty result for a good one.
        out.error = job.status.ErrorCode ? job.status.ErrorCode : err::NotPfb;
        out.errorText = job.status.ErrorText;
        return out;
    }
    // The byte count of a binary entry stands before its RD: in "/A 120 RD" the integer sets
    // lastInt to 120, and the word RD then takes 120 bytes.
    std::int32_t lastInt = 0;
    bool inCharStrings = false;
    std::vector<std::uint8_t> bytes;
    while (!job.failed()) {
        std::string_view t = ReadToken(job.reading, job.status);
        if (job.failed()) break;
        const std::uint8_t cls = job.reading.tok.tokenClass;
        out.tokens.push_back({cls, std::string(t)});
        if (cls == tc::Integer) lastInt = job.reading.tok.intValue;
        // Never reset, so every binary entry from here on counts as a charstring and those before
        // it as subroutines.
        if (cls == tc::Name && t == "CharStrings") inCharStrings = true;
        // Only words act on the stream. The definition "/RD {...}" gives a token of class Name and
        // must not start a bulk read.
        if (cls != tc::Word) continue;
        // Has to come before the next ReadToken, because the bytes after eexec are encrypted.
        if (t == "eexec") StartEexec(job.reading);
        // The sign test keeps a negative count from turning into a huge size_t; a count of 0 still
        // counts as an entry.
        if ((t == "RD" || t == "-|") && lastInt >= 0) {
            bytes.resize(static_cast<std::size_t>(lastInt));
            // Taking the bytes in bulk keeps binary data away from the tokenizer. If this fails,
            // the entry is still counted, but the loop condition ends the reading and the error
            // reaches the caller.
            GetBytes(job.reading, job.status, bytes.data(), bytes.size());
            ++(inCharStrings ? out.charStrings : out.subrs);
        }
        if (t == "closefile") {
            out.closefile = true;
            break;
        }
    }
    // Saved before CloseFontStream, which is handed the same job state, so the result describes
    // the reading alone.
    out.error = job.status.ErrorCode;
    out.errorText = job.status.ErrorText;
    out.randomBytes = job.reading.randomBytes.str();
    CloseFontStream(job.reading, job.status);
    return out;
}

bool Has(const Streamed& s, int cls, std::string_view text) {
    for (const auto& t : s.tokens)
        if (t.cls == cls && t.text == text) return true;
    return false;
}

void CheckCorpus(const std::vector<std::string>& fonts) {
    for (const auto& path : fonts) {
        SCOPED_TRACE(path);
        Streamed s = StreamFont(path);
        EXPECT_EQ(s.error, 0) << s.errorText;
        EXPECT_TRUE(s.closefile);
        EXPECT_TRUE(Has(s, tc::Word, "eexec"));
        EXPECT_TRUE(Has(s, tc::Name, "Private"));
        EXPECT_TRUE(Has(s, tc::Name, "Subrs") || Has(s, tc::Name, "CharStrings"));
        EXPECT_EQ(s.randomBytes.size(), 4u);
        auto ft = test::FtFont::Open(path);
        // A fatal assertion returns from CheckCorpus, so the fonts after this one go unchecked;
        // the expectations above let the loop go on.
        ASSERT_TRUE(ft != nullptr);
        // Ties the RD entries after /CharStrings to an independent count, so a skipped or doubled
        // entry shows up here.
        EXPECT_EQ(s.charStrings, ft->glyphCount());
    }
}

TEST(StreamRealFonts, UrwBase35PfaWithBinaryEexec) {
    auto fonts = test::UrwFonts();
    WXR_NEED_FONTS(fonts, "fonts-urw-base35");
    CheckCorpus(fonts);
}

TEST(StreamRealFonts, LatinModernPfb) {
    auto fonts = test::LmodernFonts();
    WXR_NEED_FONTS(fonts, "fonts-lmodern");
    CheckCorpus(fonts);
}

TEST(StreamRealFonts, AmsFontsPfb) {
    auto fonts = test::AmsFonts();
    WXR_NEED_FONTS(fonts, "texlive amsfonts");
    CheckCorpus(fonts);
}

// The output of a program, or empty when it cannot be run.
std::string Run(const std::string& command) {
    std::string out;
    // The exit status is not looked at: a program that fails midway still yields what it had
    // printed.
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// The dictionary lines that t1disasm copies from the decrypted text must come out of
// our stream as the same tokens, in the same order.
void CrossCheckWithT1disasm(const std::string& path) {
    SCOPED_TRACE(path);
    // Error output is dropped, so a missing t1disasm shows only as an empty listing.
    std::string listing = Run("t1disasm '" + path + "' 2>/dev/null");
    if (listing.empty()) {
        // Where fonts are required an empty listing is a failure, otherwise a skip. Either way
        // only this helper returns, which suffices because the tests call it last.
        if (test::RequireFonts()) FAIL() << "t1disasm gives nothing";
        GTEST_SKIP() << "t1disasm not available";
    }
    Streamed s = StreamFont(path);
    ASSERT_EQ(s.error, 0) << s.errorText;

    // Only lines defining one of these keys are compared. Charstrings are printed disassembled,
    // while the stream keeps no tokens for their bytes.
    static const std::set<std::string> keys = {
        "FontName", "BlueValues", "OtherBlues", "FamilyBlues", "FamilyOtherBlues", "BlueScale", "BlueShift",
        "BlueFuzz", "StdHW",     "StdVW",      "StemSnapH",   "StemSnapV",        "ForceBold", "password",
        "lenIV",    "MinFeature", "RD",        "ND",          "NP",               "-|",        "|-",
        "|",        "UniqueID",  "FontMatrix", "FontBBox",    "PaintType",        "FontType"};
    test::TempDir dir;
    std::istringstream lines(listing);
    std::string line;
    int checked = 0;
    std::set<std::string> seen;
    while (std::getline(lines, line)) {
        if (line.size() < 2 || line[0] != '/') continue;
        // The search starts at 1 to pass the leading slash. For "/BlueValues[-22 0" e is 11, and
        // the 10 characters from index 1 give "BlueValues".
        std::size_t e = line.find_first_of(" /[{(", 1);
        std::string key = line.substr(1, e == std::string::npos ? std::string::npos : e - 1);
        if (!keys.count(key)) continue;
        // Tokenize the listing's line on its own.
        while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32) line.pop_back();
        test::ReadingJob job;
        std::string file = dir.file("line.txt");
        ASSERT_TRUE(test::WriteFile(file, line));
        ASSERT_TRUE(OpenTextStream(job.reading, job.status, file));
        std::vector<Token> want;
        // A stream at its end can still have something pushed back, so tok.pushed is tested too;
        // otherwise the line's last token could be missing from want.
        while ((!StreamDone(job.reading) || job.reading.tok.pushed != 0) && !job.failed()) {
            std::string_view t = ReadToken(job.reading, job.status);
            if (job.failed()) break;
            want.push_back({job.reading.tok.tokenClass, std::string(t)});
        }
        EXPECT_FALSE(job.failed()) << line;
        CloseTextStream(job.reading, job.status);
        // std::search finds an empty sequence at the very start, so a line without tokens would
        // pass unnoticed.
        ASSERT_FALSE(want.empty());
        // The line's tokens must appear as one unbroken run. Each search begins at the first token
        // again, so the order of the lines among themselves is not checked.
        auto it = std::search(s.tokens.begin(), s.tokens.end(), want.begin(), want.end());
        EXPECT_NE(it, s.tokens.end()) << "not in our token stream: " << line;
        ++checked;
        seen.insert(key);
    }
    // Guards against a listing whose layout matches hardly any key, which would otherwise pass
    // with almost nothing compared. Repeated keys count each time, hence the separate check of
    // distinct keys below.
    EXPECT_GE(checked, 12);
    for (const char* k : {"FontName", "BlueValues", "StdHW", "password", "RD"}) EXPECT_TRUE(seen.count(k)) << k;
}

TEST(StreamRealFonts, DecryptedDictionaryMatchesT1disasmPfb) {
    const std::string path = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";
    if (test::LmodernFonts().empty()) WXR_NEED_FONTS(test::LmodernFonts(), "fonts-lmodern");
    CrossCheckWithT1disasm(path);
}

TEST(StreamRealFonts, DecryptedDictionaryMatchesT1disasmPfa) {
    const std::string path = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
    if (test::UrwFonts().empty()) WXR_NEED_FONTS(test::UrwFonts(), "fonts-urw-base35");
    CrossCheckWithT1disasm(path);
}

}  // namespace
}  // namespace wxr
