// The import options dialog's rules: block to controls and back, Save into gxw.ini,
// Defaults, the help texts of its controls.
#include <gtest/gtest.h>

#include "app/preferences.h"
#include "hostlib/help_texts.h"
#include "platform/profile.h"
#include "support/temp_dir.h"
#include "ui/import_options_model.h"

namespace wxr {
namespace {

TEST(ImportOptionsModel, ControlsShowTheBlockAndOkCopiesThemBack) {
    ImportOptions o = ImportOptions::Defaults();
    o.setHintMode(HintMode::Paste);
    o.setKerning(KerningSource::None);
    o.setList(opt::InfPath, "/inf");
    OptionControls c = ControlsFromOptions(o);
    EXPECT_TRUE(c.isOn(optctl::HintPaste));
    EXPECT_FALSE(c.isOn(optctl::HintRead));
    EXPECT_TRUE(c.isOn(optctl::KernNone));
    // The test sets neither of these two, so they show what the default block holds.
    EXPECT_TRUE(c.isOn(optctl::PasteComposites));
    EXPECT_FALSE(c.isOn(optctl::PasteSubrs));
    EXPECT_EQ(c.list(optctl::InfPath), "/inf");

    c.setOn(optctl::HintDrop, true);    // one of a group: the others go off
    c.setOn(optctl::KernAfm, true);
    c.setOn(optctl::PasteSubrs, true);
    // Ten characters more than a list in the block takes, so the copy must cut it. The list
    // emptied below held /inf in the block, which the empty control must overwrite.
    c.list(optctl::AfmPath) = std::string(170, 'a');
    c.list(optctl::InfPath).clear();
    CopyControlsToOptions(c, o);
    // The whole run of bytes 9 to 15 is compared, so a stale flag there fails as surely as a
    // missing one.
    EXPECT_EQ(std::vector<int>(o.bytes.begin() + 9, o.bytes.begin() + 16), (std::vector<int>{1, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(o.bytes[opt::PasteSubrs], 1);
    EXPECT_EQ(o.list(opt::AfmPath), std::string(160, 'a'));   // at most 160 characters
    EXPECT_EQ(o.list(opt::InfPath), "");
}

TEST(ImportOptionsModel, SaveWritesTheProfileThatPreferencesReadBack) {
    test::TempDir dir;
    Profile profile(dir.file("gxw.ini"));
    // This key is no import option; finding it after the save shows that Save does not rebuild the
    // section from scratch.
    ASSERT_TRUE(profile.WriteString("Pref", "Other", "kept"));
    ImportOptions o = ImportOptions::Defaults();
    OptionControls c = ControlsFromOptions(o);
    c.setOn(optctl::HintDrop, true);
    c.setOn(optctl::KernAfm, true);
    c.setOn(optctl::Connections, false);
    // Two directories joined by a semicolon are one value, which must come back unsplit.
    c.list(optctl::PfmPath) = "/pfm;/more";
    CopyControlsToOptions(c, o);
    ASSERT_TRUE(SaveOptionsToProfile(o, c, profile));

    std::string text = test::ReadFile(profile.path());
    // Each piece ends in a line break, so the value must match to its end: "AFMPath=\n" matches an
    // empty list but not "AFMPath=/afm".
    for (const char* line : {"HintReplace=Drop\n", "Kerning=AFM\n", "PasteSubrs=no\n", "PasteComposites=yes\n",
                             "Connections=no\n", "SkipEmptyChars=no\n", "AFMPath=\n", "INFPath=\n",
                             "PFMPath=/pfm;/more\n", "Other=kept\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

    // Reading into a fresh block makes sure the values below come from the file and not from o.
    ImportOptions back = ImportOptions::Defaults();
    ReadPreferences(back, profile);
    EXPECT_EQ(back.hintMode(), HintMode::Drop);
    EXPECT_EQ(back.kerning(), KerningSource::Afm);
    EXPECT_FALSE(back.connections());
    EXPECT_EQ(back.list(opt::PfmPath), "/pfm;/more");

    // A profile that cannot be written stops at HintReplace and reports it.
    Profile nowhere("/proc/wxr-no-such-dir/gxw.ini");
    // No directory can be created under /proc, so the write fails even when the tests run as root.
    EXPECT_FALSE(SaveOptionsToProfile(o, c, nowhere));
}

TEST(ImportOptionsModel, DefaultsKeepTheDirectoryLists) {
    ImportOptions o = ImportOptions::Defaults();
    // Three flags are set and five cleared so that the reset has to work in both directions. The
    // expected bytes have five ones, at 4, 6, 7, 9 and 12.
    for (std::size_t i : {opt::PasteSubrs, opt::HintIgnore, opt::KernNone}) o.bytes[i] = 1;
    for (std::size_t i : {opt::PasteComposites, opt::Connections, opt::SkipEmptyChars, opt::HintRead, opt::KernPfm})
        o.bytes[i] = 0;
    o.setList(opt::AfmPath, "/afm");
    SetOptionDefaults(o);
    const std::uint8_t want[] = {0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0};   // bytes 3..15
    for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(o.bytes[3 + i], want[i]) << "byte " << 3 + i;
    EXPECT_EQ(o.list(opt::AfmPath), "/afm");
}

TEST(HelpTexts, EveryControlHasATextThatABalloonCanGather) {
    std::vector<int> numbers;
    for (int n = 29600; n <= 29615; ++n) numbers.push_back(n);
    for (int n = 29890; n <= 29899; ++n) numbers.push_back(n);
    for (int n : {29850, 29851, 30040}) numbers.push_back(n);
    for (int n : numbers) {
        std::string_view t = LoadHostLibraryString(n);
        EXPECT_GE(t.size(), 2u) << n;     // a shorter piece would end the gathering
        EXPECT_LE(t.size(), 255u) << n;   // one string resource
    }
    // The lookup has two steps: control to string number, then number to text. Each step has its
    // own sign of a miss, 0 for control 301 and an empty text for number 29700.
    for (int control : {191, 192, 1000, 201, 206, 203, 204, 888, 889, 65527})
        EXPECT_FALSE(LoadHostLibraryString(OptionHelpText(control)).empty()) << control;
    EXPECT_EQ(OptionHelpText(301), 0);
    EXPECT_TRUE(LoadHostLibraryString(29700).empty());
}

}  // namespace
}  // namespace wxr
