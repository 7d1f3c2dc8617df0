// The English catalogue beside the stored string table: every stored text the filter can
// show has an English text with the same placeholders and the same blanks at its ends,
// no longer than the buffers the stored text passes; the words of the file formats are the
// same in both; the lookup by language finds each.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "hostlib/help_texts.h"
#include "model/status.h"
#include "model/text.h"
#include "resources/strings.h"

namespace wxr {
namespace {

// The printf conversions of a text, in order ("%s", "%d", "%%").
std::vector<std::string> Placeholders(std::string_view text) {
    static const std::regex conversion(R"(%[-+ #0]*[0-9]*(\.[0-9]+)?[a-zA-Z%])");
    std::vector<std::string> out;
    const std::string s(text);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), conversion); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

// Whether the text holds a letter of the Cyrillic block (U+0400 to U+04FF: lead bytes D0 to D3).
bool HasCyrillic(std::string_view text) {
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xD0 && b <= 0xD3) return true;
    }
    return false;
}

bool AllAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool StartsBlank(std::string_view t) { return !t.empty() && t.front() == ' '; }
bool EndsBlank(std::string_view t) { return !t.empty() && t.back() == ' '; }

// The smallest of the filter's text buffers the stored text fits: the job's error text
// (50 characters), the message dialog (120), the question's explanation (255).
std::size_t Capacity(std::size_t storedChars) {
    if (storedChars <= kErrorTextChars) return kErrorTextChars;
    if (storedChars <= 120) return 120;
    return 255;
}

const StringEntry* English(int id) {
    for (const StringEntry& e : EnglishStrings())
        if (e.id == id) return &e;
    return nullptr;
}

TEST(StringCatalogue, EveryStoredTextHasAnEnglishTextThatFitsWithTheSamePlaceholders) {
    int translated = 0, formatWords = 0;
    for (const StringEntry& stored : StoredStrings()) {
        const std::string_view s = stored.text;
        const int id = stored.id;
        ASSERT_FALSE(s.empty()) << id;
        if (IsFormatWord(id)) {
            // A word of the file formats reads the same in every language: the catalogue
            // has none of its own, and it must not be a sentence of one language.
            ++formatWords;
            EXPECT_TRUE(AllAscii(s)) << id << " " << s;
            EXPECT_EQ(English(id), nullptr) << id;
            EXPECT_EQ(LoadString(id, Language::English), s) << id;
            continue;
        }
        const StringEntry* en = English(id);
        EXPECT_NE(en, nullptr) << "no English text for " << id << " \"" << s << "\"";
        if (en == nullptr) continue;
        ++translated;
        const std::string_view e = en->text;
        EXPECT_FALSE(e.empty()) << id;
        EXPECT_FALSE(HasCyrillic(e)) << id << " " << e;
        EXPECT_EQ(Placeholders(e), Placeholders(s)) << id << " \"" << e << "\" / \"" << s << "\"";
        // The pieces of a composed message join the same way in both languages.
        EXPECT_EQ(StartsBlank(e), StartsBlank(s)) << id << " \"" << e << "\"";
        EXPECT_EQ(EndsBlank(e), EndsBlank(s)) << id << " \"" << e << "\"";
        EXPECT_EQ(e.ends_with('@'), s.ends_with('@')) << id;
        EXPECT_LE(CharCount(e), Capacity(CharCount(s))) << id << " \"" << e << "\"";
        EXPECT_EQ(LoadString(id, Language::English), e) << id;
        EXPECT_EQ(LoadString(id, Language::Stored), s) << id;
    }
    EXPECT_GT(translated, 50);
    EXPECT_GT(formatWords, 100);
}

TEST(StringCatalogue, EveryEnglishTextStandsForAStoredTextShown) {
    int previous = 0;
    for (const StringEntry& e : EnglishStrings()) {
        EXPECT_GT(e.id, previous) << "not sorted or twice: " << e.id;
        previous = e.id;
        EXPECT_TRUE(HasString(e.id)) << "no stored text for " << e.id << " \"" << e.text << "\"";
        EXPECT_FALSE(IsFormatWord(e.id)) << e.id;
    }
}

TEST(StringCatalogue, LookupByLanguage) {
    struct Case {
        int id;
        Language language;
        std::string_view text;
    };
    const Case cases[] = {
        {err::UnexpectedEof, Language::Stored, "Неожиданный конец файла."},
        {err::UnexpectedEof, Language::English, "Unexpected end of file."},
        {str::ReadingGlyphs, Language::English, "Reading characters..."},
        {str::ReadingInf, Language::Stored, "Читается INF..."},
        {str::ReadingInf, Language::English, "Reading INF..."},
        {str::CannotReadDrive, Language::English, "Can't read drive %s"},
        {str::CommandNames + 1, Language::English, "hstem"},   // a format word
        {8590, Language::English, "isFixedPitch"},
        {81, Language::English, ""},                          // no such number in either
        {81, Language::Stored, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LoadString(c.id, c.language), c.text) << c.id;
    // The stored lookup without a language stays the stored text.
    EXPECT_EQ(LoadString(err::NotPfb), "Не PFB файл.");
    EXPECT_EQ(CommandName(12, 6), "seac");
}

// The host library's help and balloon texts are written in English and shown as they are
// in either language: a text in another script would need a catalogue entry.
TEST(StringCatalogue, HostLibraryHelpTextsAreEnglish) {
    int seen = 0;
    for (int id = 29000; id <= 31000; ++id) {
        const std::string_view t = LoadHostLibraryString(id);
        if (t.empty()) continue;
        ++seen;
        EXPECT_FALSE(HasCyrillic(t)) << id;
        EXPECT_LE(CharCount(t), 255u) << id;   // one piece of a balloon's text
    }
    EXPECT_GT(seen, 20);
}

}  // namespace
}  // namespace wxr
