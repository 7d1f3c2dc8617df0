// The option block's defaults and accessors, and the preferences read from gxw.ini.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "model/import_options.h"
#include "app/preferences.h"
#include "platform/profile.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

TEST(ImportOptions, BuiltInDefaults) {
    ImportOptions o = ImportOptions::Defaults();
    const std::uint8_t expected[18] = {1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 18; ++i) EXPECT_EQ(o.bytes[i], expected[i]) << "byte " << i;
    for (std::size_t i = 18; i < opt::BlockSize; ++i) ASSERT_EQ(o.bytes[i], 0) << "byte " << i;
    EXPECT_EQ(o.hintMode(), HintMode::Read);
    EXPECT_EQ(o.kerning(), KerningSource::Pfm);
}

TEST(ImportOptions, ChoicesAndLists) {
    ImportOptions o;
    EXPECT_EQ(o.hintMode(), HintMode::Read);          // none set
    EXPECT_EQ(o.kerning(), KerningSource::None);
    o.bytes[opt::KernAfm] = o.bytes[opt::KernPfm] = 1;
    EXPECT_EQ(o.kerning(), KerningSource::Afm);       // afm is tested first
    o.bytes[opt::HintPaste] = o.bytes[opt::HintDrop] = 1;
    EXPECT_EQ(o.hintMode(), HintMode::Paste);         // first set byte of 12..15
    o.setHintMode(HintMode::Drop);
    EXPECT_EQ(std::vector<int>(o.bytes.begin() + 12, o.bytes.begin() + 16), (std::vector<int>{0, 0, 0, 1}));
    o.setKerning(KerningSource::None);
    EXPECT_EQ(std::vector<int>(o.bytes.begin() + 9, o.bytes.begin() + 12), (std::vector<int>{0, 1, 0}));

    o.setList(opt::PfmPath, std::string(200, 'p'));
    EXPECT_EQ(o.list(opt::PfmPath), std::string(160, 'p'));   // cut at 160
    EXPECT_EQ(o.bytes[opt::PfmPath + 160], 0);                  // still zero-terminated
    EXPECT_EQ(o.bytes[opt::InfPath], 0);                        // the next field is untouched
    o.setList(opt::AfmPath, "/a;/b");
    EXPECT_EQ(o.list(opt::AfmPath), "/a;/b");
    // A host block whose list has no zero byte ends the list at 160 characters.
    for (std::size_t i = 0; i < opt::ListSize; ++i) o.bytes[opt::InfPath + i] = 'x';
    EXPECT_EQ(o.list(opt::InfPath).size(), 160u);
}

class Preferences : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
    ImportOptions read(const std::string& ini) {
        { std::ofstream(path_) << ini; }
        // Start from a block whose bytes are all set, so every byte the reader owns shows.
        ImportOptions o;
        o.bytes.fill(7);
        ReadPreferences(o, Profile(path_));
        return o;
    }
    test::TempDir dir_;
    std::string path_ = dir_.file("gxw.ini");
};

std::vector<int> Flags(const ImportOptions& o) { return std::vector<int>(o.bytes.begin(), o.bytes.begin() + 18); }

TEST_F(Preferences, Table) {
    struct Case { const char* ini; std::vector<int> flags; };
    const Case cases[] = {
        // empty profile: the preference defaults (byte 1 is not the reader's)
        {"", {1, 7, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
        // UserLevel forces pasted subroutines, Read, kerning from the AFM file
        {"[Pref]\nUserLevel=yes\n[Type1Import]\nPasteSubrs=no\nPasteComposites=no\nConnections=no\n"
         "SkipEmptyChars=no\nHintReplace=Drop\nKerning=none\n",
         {1, 7, 1, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"[Type1Import]\nHintReplace=pASTE\n", {1, 7, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0}},
        {"[Type1Import]\nHintReplace=ignore\n", {1, 7, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0}},
        {"[Type1Import]\nHintReplace=DROP\n", {1, 7, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}},
        {"[Type1Import]\nHintReplace=sometimes\n", {1, 7, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
        {"[Type1Import]\nKerning=xyz\n", {1, 7, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
        {"[Type1Import]\nKerning=Afm\n", {1, 7, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"[Type1Import]\nKerning=NONE\n", {1, 7, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0}},
        // yes/no words: On is true, 1 is false
        {"[Type1Import]\nPasteSubrs=On\n", {1, 7, 0, 1, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
        {"[Type1Import]\nPasteSubrs=1\n", {1, 7, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
        {"[Type1Import]\nPasteComposites=off\nConnections=no\nSkipEmptyChars=No\n",
         {1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
        {"[Type1Import]\n548203=yes\nAboveStandard=Y\n", {1, 7, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1}},
        // the section matters
        {"[Other]\nPasteSubrs=yes\nKerning=afm\n", {1, 7, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Flags(read(c.ini)), c.flags) << c.ini;
}

TEST_F(Preferences, DirectoryLists) {
    ImportOptions o = read("[Type1Import]\nAFMPath=/usr/afm;/opt/afm\nPFMPath=/pfm\n");
    EXPECT_EQ(o.list(opt::AfmPath), "/usr/afm;/opt/afm");
    EXPECT_EQ(o.list(opt::PfmPath), "/pfm");
    EXPECT_EQ(o.list(opt::InfPath), "");           // an absent key empties the field
    EXPECT_EQ(o.bytes[opt::InfPath + 5], 0);
    o = read("[Pref]\nUserLevel=yes\n[Type1Import]\nINFPath=" + std::string(200, 'i') + "\n");
    EXPECT_EQ(o.list(opt::InfPath), std::string(160, 'i'));   // lists are read at the user level too
}

TEST_F(Preferences, LastDirectory) {
    { std::ofstream(path_) << ""; }
    Profile p(path_);
    EXPECT_EQ(ReadLastDirectory(p), "*.pfb");
    ASSERT_TRUE(WriteLastDirectory(p, "/usr/share/fonts/*.pfb"));
    EXPECT_EQ(ReadLastDirectory(Profile(path_)), "/usr/share/fonts/*.pfb");
}

}  // namespace
}  // namespace wxr
