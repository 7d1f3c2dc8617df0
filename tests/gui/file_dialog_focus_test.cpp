// The file dialog's focus rules, in this program: a list gives up its selection with the
// keyboard focus and takes it back when the focus returns; the tree's focus puts the
// pattern into the name field.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include "model/import_options.h"
#include "pipeline/import_job.h"
#include "gui/dialog_driving.h"
#include "gui/gui_support.h"
#include "hostlib/dialog_templates.h"
#include "platform/screen/dialog.h"
#include "support/temp_dir.h"
#include "ui/file_dialog.h"

namespace wxr {
namespace {

using namespace test;

TEST(FileDialogFocus, ListTakesItsSelectionBackWhenTheFocusReturns) {
    ASSERT_TRUE(screen::ScreenAvailable());
    TempDir dir;
    for (const char* f : {"a.pfb", "b.pfb", "c.pfb"}) ASSERT_TRUE(WriteFile(dir.file(f), "not a font"));
    ImportOptions options = ImportOptions::Defaults();
    ImportJob job;
    job.setup.options = &options;
    FileDialogRequest request;
    request.templateName = "I_T1";
    request.title = "Type 1 Import";
    request.name = dir.path() + "/*.pfb";
    request.pattern = "*.pfb";
    std::string description;
    request.descriptionBuffer = &description;
    const screen::DialogTemplate& t = *FindLibraryDialogTemplate("I_T1");

    // Pixels of the selection colour inside the file list.
    auto selectedPixels = [&](unsigned long w) {
        screen::Rect g = WindowGeometry(w);
        const screen::DialogItem* list = t.item(102);
        double sx = static_cast<double>(g.w) / 250, sy = static_cast<double>(g.h) / t.cy;
        ScreenShot shot = TakeScreenShot();
        int n = 0;
        for (int y = g.y + static_cast<int>(list->y * sy); y < g.y + static_cast<int>((list->y + list->cy) * sy); ++y)
            for (int x = g.x + static_cast<int>(list->x * sx); x < g.x + static_cast<int>((list->x + list->cx) * sx); ++x)
                n += shot.at(x, y) == screen::Rgb{0, 0, 128};
        return n;
    };
    auto within = [](const std::function<bool()>& pred) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred())
            if (std::chrono::steady_clock::now() >= until) return false;
        return true;
    };
    bool selected = false, dropped = false, takenBack = false;
    auto person = std::async(std::launch::async, [&] {
        unsigned long w = WaitForWindow("I_T1");
        ASSERT_NE(w, 0u);
        ClickControl(w, t, 102, 250);   // the first file: a.pfb
        Xdo("key Down");                // b.pfb
        selected = within([&] { return selectedPixels(w) > 50; });
        Xdo("key Tab");                 // to the tree: the list lets go of b.pfb
        dropped = within([&] { return selectedPixels(w) == 0; });
        Xdo("key shift+Tab");           // back: b.pfb again
        takenBack = within([&] { return selectedPixels(w) > 50; });
        Xdo("key Down");                // so the next one is c.pfb
        Xdo("key Return");
    });
    int r = RunFileDialog(request, false, job.setup, job.status);
    person.get();
    EXPECT_TRUE(selected);
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(takenBack);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(request.name, dir.path() + "/c.pfb");
    EXPECT_EQ(description, "Not a Type 1 Font");
}

}  // namespace
}  // namespace wxr
