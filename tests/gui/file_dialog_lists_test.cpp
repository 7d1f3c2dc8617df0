// The file dialog's lists as a person uses them, in this program: clicks, double clicks
// and keys on the directory tree and the file list, a second click after the focus
// moved, the keys of a long list, a drive's own directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <future>
#include <sstream>

#include "model/import_options.h"
#include "pipeline/import_job.h"
#include "gui/dialog_driving.h"
#include "gui/gui_support.h"
#include "hostlib/dialog_templates.h"
#include "platform/screen/dialog.h"
#include "support/fonts.h"
#include "support/temp_dir.h"
#include "ui/file_dialog.h"
#include "ui/font_details.h"

namespace wxr {
namespace {

using namespace test;

constexpr int kFiles = 102, kTree = 103;

int ListId(const std::string& name) { return name == "tree" ? kTree : name == "files" ? kFiles : 0; }

// Runs the file dialog here while another thread does what a person does, step by step:
//   "click LIST ROW", "dbl LIST ROW"   a click, a double click on a line of "tree" or "files"
//   "key NAME"                         a key (an X key name)
//   "type TEXT"                        typed into the control that has the focus
//   "click-control ID"                 a click on a control of the collapsed form
//   "rows LIST N"                      waits until the list shows N lines
//   "sel LIST ROW"                     waits until that line alone is selected
//   "shown LIST"                       waits until a selected line is in view
//   "ink ID"                           waits until the control shows a text
//   "wide"                             waits until the window opens its details panel
// A step that does not come about within its time is a failure; the person then ends the
// dialog with Escape, so that the run never hangs.
class FileDialogLists : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen::ScreenAvailable());
        for (const char* sub : {"sub", "two"}) ASSERT_EQ(::mkdir(dir.file(sub).c_str(), 0755), 0);
        for (const char* f : {"b.pfb", "c.pfb", "sub/inner.pfb", "two/x.pfb", "two/y.pfb"}) ASSERT_TRUE(WriteFile(dir.file(f), "not a font"));
        // The first file is a font, so that the description and the details have a text.
        ASSERT_TRUE(WriteFile(dir.file("a.pfb"), ReadFile(SampleFontPath())));
        options = ImportOptions::Defaults();
        job.setup.options = &options;
        depth = PathDepth(dir.path());
    }

    int Run(const std::string& startDir, const std::vector<std::string>& steps, std::vector<Drive> drives = {}) {
        request = FileDialogRequest{};
        request.templateName = "I_T1";
        request.title = "Type 1 Import";
        request.name = startDir + "/*.pfb";
        request.pattern = "*.pfb";
        description.clear();
        request.descriptionBuffer = &description;
        auto person = std::async(std::launch::async, [&] { Act(steps); });
        int r = drives.empty() ? RunFileDialog(request, false, job.setup, job.status) : RunFileDialog(request, false, job.setup, job.status, std::move(drives));
        person.get();
        return r;
    }

    void Act(const std::vector<std::string>& steps) {
        unsigned long w = WaitForWindow("I_T1");
        ASSERT_NE(w, 0u);
        // A person acts once the dialog is drawn: its list of files shows names.
        ASSERT_TRUE(WaitUntil([&] { return ControlShowsInk(w, t, kFiles); })) << "the list of files is not drawn";
        for (const std::string& step : steps) {
            std::istringstream in(step);
            std::string verb, a, b;
            in >> verb >> a >> b;
            int row = b.empty() ? 0 : std::stoi(b);
            bool ok = true;
            if (verb == "click" || verb == "dbl") {
                screen::Point p = ListRowCentre(w, t, ListId(a), row);
                ok = Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click " +
                         (verb == "dbl" ? "--repeat 2 --delay 80 " : "") + "1") == 0;
            } else if (verb == "key") {
                ok = Xdo("key " + a) == 0;
            } else if (verb == "type") {
                Xdo("type --delay 5 '" + a + "'");
            } else if (verb == "click-control") {
                ClickControl(w, t, std::stoi(a), 250);
            } else if (verb == "rows") {
                ok = WaitUntil([&] { return InkRows(w, t, ListId(a)) == row; });
            } else if (verb == "sel") {
                ok = WaitUntil([&] { return SelectedRows(w, t, ListId(a)) == std::vector<int>{row}; });
            } else if (verb == "shown") {
                ok = WaitUntil([&] { return SelectedRows(w, t, ListId(a)).size() == 1; });
            } else if (verb == "ink") {
                ok = WaitUntil([&] { return ControlShowsInk(w, t, std::stoi(a)); });
            } else if (verb == "wide") {
                int collapsed = ControlPixels(t, 1000).x + 2;
                ok = WaitUntil([&] { return WindowGeometry(w).w > collapsed + 50; });
            }
            if (!ok) {
                ADD_FAILURE() << "did not come about: " << step;
                break;
            }
        }
        // The dialog ends by the steps; one that is still open is closed as Cancel.
        if (!WaitUntil([] { return !WindowShown("I_T1"); }, 10)) KeyTo(w, "Escape");
    }

    std::string Row(int n) const { return std::to_string(n); }

    TempDir dir;
    ImportOptions options;
    ImportJob job;
    FileDialogRequest request;
    std::string description;
    int depth = 0;
    const screen::DialogTemplate& t = *FindLibraryDialogTemplate("I_T1");
};

TEST_F(FileDialogLists, TreeEntersDirectoriesBelowAndAboveTheCurrentOne) {
    // The tree: the path's names (the current directory at line depth), then the
    // subdirectories "sub" and "two".
    const std::string here = Row(depth), sub = Row(depth + 1), two = Row(depth + 2);
    const std::string inSub = Row(depth + 2), inTop = Row(depth + 3);
    struct Case {
        const char* name;
        std::string start;
        std::vector<std::string> steps;
        std::string chosen;
    };
    const Case cases[] = {
        {"double click below", dir.path(),
         {"click tree " + sub, "sel tree " + sub, "dbl tree " + sub, "rows tree " + inSub, "sel tree " + sub,
          "dbl files 0"},
         dir.file("sub/inner.pfb")},
        {"double click above", dir.file("sub"), {"dbl tree " + here, "rows tree " + inTop, "sel tree " + here, "dbl files 0"},
         dir.file("a.pfb")},
        {"click and Enter below", dir.path(),
         {"click tree " + two, "sel tree " + two, "key Return", "rows tree " + inSub, "dbl files 0"}, dir.file("two/x.pfb")},
        {"click and Enter above", dir.file("two"),
         {"click tree " + here, "key Return", "rows tree " + inTop, "dbl files 1"}, dir.file("b.pfb")},
        {"Down and Enter", dir.path(),
         {"click tree " + here, "key Down", "sel tree " + sub, "key Return", "rows tree " + inSub, "dbl files 0"},
         dir.file("sub/inner.pfb")},
        // The file list is refilled in the new directory: the focus coming back to it
        // takes nothing back (the line it had is another file now).
        {"a refilled list takes nothing back", dir.path(),
         {"click files 1", "sel files 1", "click tree " + two, "key Return", "rows tree " + inSub, "key shift+Tab",
          "key Return", "dbl files 0"},
         dir.file("two/x.pfb")},
        {"Up and Enter", dir.file("sub"),
         {"click tree " + sub, "key Up", "sel tree " + here, "key Return", "rows tree " + inTop, "click files 2",
          "key Return"},
         dir.file("c.pfb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.start, c.steps), 1);
        EXPECT_EQ(request.name, c.chosen);
    }
}

TEST_F(FileDialogLists, AFileClickedAgainAfterTheFocusMovedIsSelectedAgain) {
    const std::string font = dir.file("a.pfb");
    const std::string fullName = DescribeFontFile(font);
    ASSERT_FALSE(fullName.empty());
    ASSERT_NE(fullName, "Not a Type 1 Font");
    struct Case {
        const char* name;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        // The name field, then the tree (which puts the pattern into the name field).
        {"after the name field and the tree",
         {"click files 0", "sel files 0", "click-control 107", "click tree " + Row(depth), "click files 0", "sel files 0",
          "ink 777", "key Return"}},
        // Browse >> opens the panel and clears it: the same file fills it again.
        {"after Browse >>",
         {"click files 0", "sel files 0", "click-control 301", "wide", "click files 0", "sel files 0", "ink 200", "ink 777",
          "key Return"}},
        {"after Tab and Shift+Tab",
         {"click files 0", "key Tab", "key shift+Tab", "sel files 0", "key Return"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(dir.path(), c.steps), 1);
        EXPECT_EQ(request.name, font);
        EXPECT_EQ(description, fullName);
    }
}

TEST_F(FileDialogLists, KeysOfALongListMoveTheSelectionAndTheNameField) {
    TempDir many;
    for (int i = 0; i < 5000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%04d.pfb", i);
        ASSERT_TRUE(WriteFile(many.file(name), "x"));
    }
    // A page is one line less than the list shows.
    screen::Rect list = ControlPixels(t, kFiles);
    const int page = std::max(1, (list.h - 2) / ListLineHeight() - 1);
    struct Case {
        std::vector<std::string> keys;
        int chosen;
    };
    const Case cases[] = {
        {{"End", "shown files"}, 4999},
        {{"End", "shown files", "Home", "sel files 0"}, 0},
        {{"Next", "shown files"}, 2 + page},
        {{"End", "Prior", "shown files"}, 4999 - page},
        {{"Down", "Down", "Up"}, 3},
        {{"Home", "Up"}, 0},
        {{"End", "Down"}, 4999},
    };
    for (const Case& c : cases) {
        std::vector<std::string> steps{"click files 2", "sel files 2"};
        for (const auto& k : c.keys) steps.push_back(k.find(' ') == std::string::npos ? "key " + k : k);
        steps.push_back("key Return");
        SCOPED_TRACE(steps[2]);
        EXPECT_EQ(Run(many.path(), steps), 1);
        char name[16];
        std::snprintf(name, sizeof name, "f%04d.pfb", c.chosen);
        EXPECT_EQ(request.name, many.file(name));
        EXPECT_EQ(description, "Not a Type 1 Font");
    }
}

TEST_F(FileDialogLists, EachDriveKeepsTheDirectoryEnteredOnIt) {
    // Drive d: is the test's directory: its tree starts there, "sub" is line 1.
    std::vector<Drive> drives = {Drive{'c', DriveKind::Fixed, "/", "", "ext4", "/", "c: [/]"},
                                 Drive{'d', DriveKind::RamDisk, dir.path(), "", "tmpfs", "x", "d: [x]"}};
    // To c: (at its root "/") and back to d:, which is in d:/sub again.
    const std::vector<std::string> byMenu = {"click-control 105", "key Up",   "key Return", "sel tree 0",
                                             "click-control 105", "key Down", "key Return", "rows tree 2"};
    const std::vector<std::string> byArrows = {"click-control 105", "key Escape", "key Up", "sel tree 0",
                                               "key Down", "rows tree 2"};
    struct Case {
        const char* name;
        std::vector<std::string> into;   // into d:/sub
        const std::vector<std::string>& away;
    };
    for (const Case& c : {Case{"by a double click", {"dbl tree 1", "rows tree 2"}, byMenu},
                          Case{"by a typed name", {"type sub", "key Return", "rows tree 2"}, byMenu},
                          Case{"by a typed name, the drive by the arrows", {"type sub", "key Return", "rows tree 2"}, byArrows}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> steps = c.into;
        steps.insert(steps.end(), c.away.begin(), c.away.end());
        steps.insert(steps.end(), {"sel tree 1", "dbl files 0"});
        EXPECT_EQ(Run(dir.path(), steps, drives), 1);
        EXPECT_EQ(request.name, dir.file("sub/inner.pfb"));
    }
}

TEST_F(FileDialogLists, TheDriveFaceShowsItsLabelWholeOrCutWithAnEllipsis) {
    const std::string label = "a-volume-label-much-wider-than-the-drive-list";
    std::vector<Drive> drives = {Drive{'c', DriveKind::Fixed, "/", "", "ext4", "/", "c: [/]"},
                                 Drive{'d', DriveKind::RamDisk, dir.path(), "", "tmpfs", label, "d: [" + label + "]"}};
    // The closed face: inside the border, left of the arrow button.
    screen::Rect combo = ControlPixels(t, 105);
    const int faceH = std::min(combo.h, 13 + 10) - 2;
    const screen::Rect face{combo.x + 1, combo.y + 1, combo.w - 2 - std::min(20, faceH), faceH};
    bool edgeClear = false, textFar = false;
    auto person = [&] {
        unsigned long w = WaitForWindow("I_T1");
        ASSERT_NE(w, 0u);
        ASSERT_TRUE(WaitUntil([&] { return InkRows(w, t, kTree) == 3; }));
        screen::Rect g = WindowGeometry(w);
        ScreenShot s = TakeScreenShot();
        SaveScreenShot("file_dialog_drive_face", w);
        auto inkIn = [&](int x0, int x1) {
            int ink = 0;
            for (int y = g.y + face.y + 1; y < g.y + face.bottom() - 1; ++y)
                for (int x = g.x + x0; x < g.x + x1; ++x) ink += s.at(x, y).r < 100;
            return ink;
        };
        // Nothing cut at the face's edge; the text (with its ellipsis) reaches near it.
        edgeClear = inkIn(face.right() - 3, face.right()) == 0;
        textFar = inkIn(face.right() - face.w / 4, face.right() - 3) > 0;
        KeyTo(w, "Escape");
    };
    request = FileDialogRequest{};
    request.templateName = "I_T1";
    request.name = dir.path() + "/*.pfb";
    auto done = std::async(std::launch::async, person);
    EXPECT_EQ(RunFileDialog(request, false, job.setup, job.status, drives), 2);
    done.get();
    EXPECT_TRUE(edgeClear) << "the label is cut at the face's edge";
    EXPECT_TRUE(textFar);
}

}  // namespace
}  // namespace wxr
