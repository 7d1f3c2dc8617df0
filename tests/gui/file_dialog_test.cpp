// The file dialog of `wxr-host pick` on a real screen, driven with keys and clicks:
// a typed path imports the font, Cancel answers 0, Browse opens the details panel,
// the brief form for the user level.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "gui/dialog_driving.h"
#include "gui/gui_support.h"
#include "hostlib/dialog_templates.h"
#include "support/fonts.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

using namespace test;

constexpr const char* kFontDir = "/usr/share/fonts/type1/urw-base35";

class PickDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        ASSERT_TRUE(WriteFile(dir.file("gxw.ini"), "[Type1Import]\n"));
        ASSERT_EQ(::mkdir(dir.file("tmp").c_str(), 0700), 0);
    }
    // After the end: no window, shared block or temporary file of the filter is left.
    void ExpectClean() const {
        for (const char* sub : {"rt", "tmp"}) {
            std::error_code ec;
            int left = 0;
            for (auto it = std::filesystem::directory_iterator(dir.file(sub), ec);
                 !ec && it != std::filesystem::directory_iterator(); ++it)
                ++left;
            EXPECT_EQ(left, 0) << sub;
        }
    }
    // Starts `wxr-host pick -o out.zez` with its own profile and runtime directory.
    std::unique_ptr<BackgroundProgram> StartPick(const std::string& runner = "") {
        std::string cmd = runner + " env TMPDIR=" + ShellQuote(dir.file("tmp")) + " WXR_PROFILE=" + ShellQuote(dir.file("gxw.ini")) +
                          " WXR_RUNTIME_DIR=" +
                          ShellQuote(dir.file("rt")) + " " + ShellQuote(ProgramPath("wxr-host")) +
                          " pick -o " + ShellQuote(dir.file("out.zez"));
        return std::make_unique<BackgroundProgram>(cmd, dir.file("stdout"), dir.file("stderr"));
    }
    std::string Out() const { return ReadFile(dir.file("stdout")); }
    // The profile's start directory for the next pick.
    void StartIn(const std::string& directory) {
        ASSERT_TRUE(WriteFile(dir.file("gxw.ini"), "[Type1Import]\ndirectory=" + directory + "/*.pfb\n"));
    }
    // The pick ended with an exchange file of the sample font.
    void ExpectSampleImported(BackgroundProgram& pick) {
        ASSERT_EQ(pick.wait(60), 0) << Out() << Err();
        EXPECT_EQ(Out().rfind("WM_FILTER_RESULT /", 0), 0u) << Out();
        std::string listing = Capture(ShellQuote(ProgramPath("wxr-dump")) + " " + ShellQuote(dir.file("out.zez")));
        EXPECT_NE(listing.find("WxrSample"), std::string::npos);
        ExpectClean();
    }
    std::string Err() const { return ReadFile(dir.file("stderr")); }
    TempDir dir;
    const screen::DialogTemplate& full = *FindLibraryDialogTemplate("I_T1");
};

TEST_F(PickDialog, TypedPathAndEnterImportsTheFont) {
    WXR_NEED_FONTS(UrwFonts(), "fonts-urw-base35");
    // A font whose glyphs all fit the glyph table: the import ends without a message.
    const std::string font = std::string(kFontDir) + "/StandardSymbolsPS.t1";
    auto pick = StartPick();
    unsigned long w = WaitForWindow("I_T1", 20);
    ASSERT_NE(w, 0u) << Err();
    SaveScreenShot("file_dialog_full", w);
    // No click into the name field: it has the focus and its text is selected.
    Xdo("windowfocus --sync " + std::to_string(w));
    Xdo("type --delay 5 '" + font + "'");
    Xdo("key Return");
    ASSERT_EQ(pick->wait(60), 0) << Out() << Err();
    std::string out = Out();
    EXPECT_EQ(out.find("WM_FILTER_STARTED"), std::string::npos) << out;
    ASSERT_EQ(out.rfind("WM_FILTER_RESULT /", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    ASSERT_TRUE(FileExists(dir.file("out.zez")));
    std::string listing = Capture(ShellQuote(ProgramPath("wxr-dump")) + " " + ShellQuote(dir.file("out.zez")));
    EXPECT_NE(listing.find("StandardSymbolsPS"), std::string::npos);
    // The next dialog starts where this font was found.
    EXPECT_NE(ReadFile(dir.file("gxw.ini")).find(std::string("directory=") + kFontDir + "/*.t1"),
              std::string::npos);
    EXPECT_FALSE(WindowShown("I_T1"));
    ExpectClean();
}

TEST_F(PickDialog, CancelAnswersZeroAndEndsTheFilter) {
    // The brief form, for the user level, shown by a click on Cancel; the full form by Escape.
    ASSERT_TRUE(WriteFile(dir.file("gxw.ini"), "[Pref]\nUserLevel=yes\n[Type1Import]\n"
                                               "directory=/usr/share/texmf/fonts/type1/public/lm/*.pfb\n"));
    auto brief = StartPick();
    unsigned long w = WaitForWindow("I_T1_B", 20);
    ASSERT_NE(w, 0u) << Err();
    SaveScreenShot("file_dialog_brief", w);
    {
        // The drive list's face: the picture of drive c: (a fixed disk with its green
        // light), its pure blue drawn as the background.
        const screen::DialogTemplate& t = *FindLibraryDialogTemplate("I_T1_B");
        screen::Rect g = WindowGeometry(w);
        const screen::DialogItem* drives = t.item(105);
        double sx = static_cast<double>(g.w) / t.cx, sy = static_cast<double>(g.h) / t.cy;
        int x0 = g.x + static_cast<int>(drives->x * sx), y0 = g.y + static_cast<int>(drives->y * sy);
        ScreenShot shot = TakeScreenShot();
        int green = 0, blue = 0;
        for (int y = y0; y < y0 + static_cast<int>(12 * sy); ++y)
            for (int x = x0; x < x0 + static_cast<int>(drives->cx * sx); ++x) {
                green += shot.at(x, y) == screen::Rgb{0, 192, 0};
                blue += shot.at(x, y) == screen::Rgb{0, 0, 255};
            }
        EXPECT_GT(green, 0);
        EXPECT_EQ(blue, 0);
    }
    ClickControl(w, *FindLibraryDialogTemplate("I_T1_B"), 2);
    EXPECT_EQ(brief->wait(30), 1) << Err();
    EXPECT_EQ(Out(), "WM_FILTER_RESULT 0\n");

    ASSERT_TRUE(WriteFile(dir.file("gxw.ini"), "[Pref]\nUserLevel=no\n"));
    auto pick = StartPick();
    w = WaitForWindow("I_T1", 20);
    ASSERT_NE(w, 0u) << Err();
    // Names that the check refuses: a message, then the dialog is still there.
    for (const char* bad : {"a...b.pfb", "a:font.pfb"}) {   // drives start at c:
        SCOPED_TRACE(bad);
        Xdo("windowfocus --sync " + std::to_string(w));
        Xdo(std::string("type --delay 5 '") + bad + "'");
        Xdo("key Return");
        unsigned long message = WaitForWindow("D_SIMPLE", 10);
        ASSERT_NE(message, 0u);
        KeyTo(message, "Return");
        EXPECT_TRUE(PumpUntil([] { return !WindowShown("D_SIMPLE"); }, 5));
        EXPECT_TRUE(WindowShown("I_T1"));
    }
    EXPECT_EQ(Out(), "");
    KeyTo(w, "Escape");
    EXPECT_EQ(pick->wait(30), 1) << Err();
    EXPECT_EQ(Out(), "WM_FILTER_RESULT 0\n");
    EXPECT_FALSE(FileExists(dir.file("out.zez")));
    ExpectClean();
}

TEST_F(PickDialog, BrowseOpensTheDetailsAndAListChoiceIsImported) {
    WXR_NEED_FONTS(UrwFonts(), "fonts-urw-base35");
    ASSERT_TRUE(WriteFile(dir.file("gxw.ini"), std::string("[Type1Import]\ndirectory=") + kFontDir + "/*.t1\n"));
    auto pick = StartPick();
    unsigned long w = WaitForWindow("I_T1", 20);
    ASSERT_NE(w, 0u) << Err();
    // The list follows the pattern "*.pfb" until the person asks for "*.t1".
    Xdo("windowfocus --sync " + std::to_string(w));
    Xdo("type --delay 5 'NimbusSans-*.t1'");
    Xdo("key Return");
    PumpFor(0.3);
    SaveScreenShot("file_dialog_collapsed", w);
    screen::Rect collapsed = WindowGeometry(w);
    ClickControl(w, full, 301, 250);
    PumpUntil([&] { return WindowGeometry(w).w > collapsed.w + 50; }, 10);
    screen::Rect opened = WindowGeometry(w);
    EXPECT_NEAR(opened.w, collapsed.w * 396.0 / 250.0, 8.0) << "Browse opens the panel";
    // The first font of the list, with its details; then Down to the next one.
    ClickControl(w, full, 102, 396);
    Xdo("key Home");
    PumpFor(0.3);
    Xdo("key Down");
    PumpFor(0.8);
    SaveScreenShot("file_dialog_details", w);
    // Help on a value of the panel with the right button, on the dialog with Help.
    for (int control : {200, 65527}) {
        SCOPED_TRACE(control);
        screen::Point p = ControlCentre(w, full, control, 396);
        EXPECT_FALSE(HelpBalloonShown());
        Xdo("mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) + " mousedown " +
            (control == 200 ? "3" : "1"));
        EXPECT_TRUE(PumpUntil([] { return HelpBalloonShown(); }, 10));
        if (control == 200) SaveScreenShot("file_dialog_help");
        Xdo(std::string("mouseup ") + (control == 200 ? "3" : "1"));
        EXPECT_TRUE(PumpUntil([] { return !HelpBalloonShown(); }, 10));
    }
    ClickControl(w, full, 1, 396);
    // The font has more glyphs than the table holds: the job tells so before the answer.
    unsigned long note = WaitForWindow("D_MSG", 30);
    ASSERT_NE(note, 0u) << Out() << Err();
    EXPECT_EQ(Out(), "");
    KeyTo(note, "Return");
    // A result with glyphs left out is a partial one: exit status 3.
    ASSERT_EQ(pick->wait(60), 3) << Out() << Err();
    // NimbusSans-Bold, -BoldItalic, -Italic, -Regular: the second one was chosen.
    std::string listing = Capture(ShellQuote(ProgramPath("wxr-dump")) + " " + ShellQuote(dir.file("out.zez")));
    EXPECT_NE(listing.find("NimbusSans-BoldItalic"), std::string::npos) << Out();
}

TEST_F(PickDialog, AFontInASubdirectoryEnteredByADoubleClickIsImported) {
    const std::string fonts = dir.file("fonts");
    ASSERT_EQ(::mkdir(fonts.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((fonts + "/more").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(fonts + "/more/sample.pfb", ReadFile(SampleFontPath())));
    StartIn(fonts);
    auto pick = StartPick();
    unsigned long w = WaitForWindow("I_T1", 20);
    ASSERT_NE(w, 0u) << Err();
    // The tree: the path's names, fonts (the current directory), then its subdirectory.
    const int more = PathDepth(fonts) + 1;
    screen::Point p = ListRowCentre(w, full, 103, more);
    Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click --repeat 2 --delay 80 1");
    // In fonts/more: the tree has one line less (no subdirectory), its own line selected.
    ASSERT_TRUE(WaitUntil([&] { return InkRows(w, full, 103) == more + 1; })) << InkRows(w, full, 103);
    EXPECT_EQ(SelectedRows(w, full, 103), std::vector<int>{more});
    p = ListRowCentre(w, full, 102, 0);
    Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click --repeat 2 --delay 80 1");
    ExpectSampleImported(*pick);
}

TEST_F(PickDialog, NamesWithBlanksAndPathsPastTheHostsLimitAreImported) {
    struct Case {
        const char* name;
        std::string subdirectory;   // entered from the start directory by a double click
        std::string file;
    };
    const Case cases[] = {
        {"a blank in the directory and the file", "My Fonts", "Über Schrift.pfb"},
        {"a path past 79 bytes", std::string(90, 'd'), "sample.pfb"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string start = dir.file("start-" + std::to_string(++n));
        ASSERT_EQ(::mkdir(start.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((start + "/" + c.subdirectory).c_str(), 0755), 0);
        ASSERT_TRUE(WriteFile(start + "/" + c.subdirectory + "/" + c.file, ReadFile(SampleFontPath())));
        StartIn(start);
        ::unlink(dir.file("out.zez").c_str());
        auto pick = StartPick();
        unsigned long w = WaitForWindow("I_T1", 20);
        ASSERT_NE(w, 0u) << Err();
        const int sub = PathDepth(start) + 1;
        screen::Point p = ListRowCentre(w, full, 103, sub);
        Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click --repeat 2 --delay 80 1");
        ASSERT_TRUE(WaitUntil([&] { return SelectedRows(w, full, 103) == std::vector<int>{sub} && InkRows(w, full, 103) == sub + 1; }))
            << SaveScreenShot("file_dialog_entered", w);
        p = ListRowCentre(w, full, 102, 0);
        Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click --repeat 2 --delay 80 1");
        EXPECT_FALSE(WaitForWindow("D_SIMPLE", 1)) << "no message on the way";
        ExpectSampleImported(*pick);
    }
}

TEST_F(PickDialog, ADirectoryThatCannotBeOpenedIsToldAndTheDialogStays) {
    const std::string fonts = dir.file("fonts");
    ASSERT_EQ(::mkdir(fonts.c_str(), 0755), 0);
    // A name that makes the message's path longer than the message holds: its end shows.
    const std::string locked = "locked-" + std::string(70, 'l');
    ASSERT_EQ(::mkdir((fonts + "/" + locked).c_str(), 0), 0);
    StartIn(fonts);
    // Root may open anything: the filter runs without that power, as any user would.
    auto pick = StartPick(::geteuid() == 0 ? "setpriv --bounding-set -dac_override,-dac_read_search" : "");
    unsigned long w = WaitForWindow("I_T1", 20);
    ASSERT_NE(w, 0u) << Err();
    for (const std::string& typed : {locked, locked + "/font.pfb"}) {
        SCOPED_TRACE(typed);
        Xdo("windowfocus --sync " + std::to_string(w));
        Xdo("type --delay 2 '" + typed + "'");
        Xdo("key Return");
        unsigned long message = WaitForWindow("D_SIMPLE", 10);
        ASSERT_NE(message, 0u) << Out() << Err();
        SaveScreenShot("file_dialog_cannot_open", message);
        EXPECT_FALSE(WindowShown("D_MSG")) << "no import was tried";
        KeyTo(message, "Return");
        EXPECT_TRUE(WaitUntil([] { return !WindowShown("D_SIMPLE"); }, 5));
        EXPECT_TRUE(WindowShown("I_T1"));
        EXPECT_EQ(Out(), "");
    }
    KeyTo(w, "Escape");
    EXPECT_EQ(pick->wait(30), 1) << Err();
    EXPECT_EQ(Out(), "WM_FILTER_RESULT 0\n");
    ::chmod((fonts + "/" + locked).c_str(), 0755);
    ExpectClean();
}

}  // namespace
}  // namespace wxr
