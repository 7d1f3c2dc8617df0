// The import options dialog on a real screen: Drop and Save write gxw.ini and keep the
// dialog open, Cancel keeps what Save wrote, Defaults brings back the built-in values.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include "pipeline/import_job.h"
#include "gui/dialog_driving.h"
#include "gui/gui_support.h"
#include "hostlib/dialog_templates.h"
#include "platform/profile.h"
#include "platform/screen/dialog.h"
#include "support/temp_dir.h"
#include "ui/file_dialog.h"
#include "ui/import_options_model.h"

namespace wxr {
namespace {

using namespace test;

bool WaitFor(const std::function<bool()>& pred, double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred())
        if (std::chrono::steady_clock::now() >= until) return false;
    return true;
}

// Runs the dialog here while another thread acts as the person.
template <typename Person>
int WithPerson(ImportJob& job, Person person) {
    auto done = std::async(std::launch::async, person);
    int r = RunImportOptionsDialog(nullptr, job.setup);
    done.get();
    return r;
}

TEST(ImportOptionsScreen, SaveStaysOpenCancelKeepsItDefaultsRestore) {
    ASSERT_TRUE(screen::ScreenAvailable());
    TempDir dir;
    Profile profile(dir.file("gxw.ini"));
    ImportOptions options = ImportOptions::Defaults();
    options.setList(opt::AfmPath, "/afm/here");
    ImportJob job;
    job.setup.options = &options;
    job.setup.profile = &profile;
    const screen::DialogTemplate& t = *FindLibraryDialogTemplate("IMPORT_OPTIONS");
    const std::string ini = dir.file("gxw.ini");

    // Drop, Save: written while the dialog stays; then Paste and Cancel.
    bool savedWhileOpen = false, stillOpen = false;
    bool balloonBefore = true, balloonWhileHeld = false, balloonAfter = true;
    int r = WithPerson(job, [&] {
        unsigned long w = WaitForWindow("IMPORT_OPTIONS");
        ASSERT_NE(w, 0u);
        ClickControl(w, t, optctl::HintDrop);
        ClickControl(w, t, optctl::Save);
        savedWhileOpen = WaitForFileText(ini, "HintReplace=Drop");
        stillOpen = WindowShown("IMPORT_OPTIONS");
        SaveScreenShot("import_options", w);
        // A right press on a control shows its help while the button is held.
        screen::Point p = ControlCentre(w, t, optctl::PasteSubrs);
        balloonBefore = HelpBalloonShown();
        Xdo("mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) + " mousedown 3");
        balloonWhileHeld = WaitFor([] { return HelpBalloonShown(); });
        SaveScreenShot("import_options_help");
        Xdo("mouseup 3");
        balloonAfter = !WaitFor([] { return !HelpBalloonShown(); });
        ClickControl(w, t, optctl::HintPaste);
        ClickControl(w, t, 2);
    });
    EXPECT_EQ(r, 2);
    EXPECT_TRUE(savedWhileOpen) << ReadFile(ini);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(balloonBefore);
    EXPECT_TRUE(balloonWhileHeld);
    EXPECT_FALSE(balloonAfter);
    EXPECT_EQ(options.hintMode(), HintMode::Drop);   // Save's copy stays, Paste was cancelled
    EXPECT_NE(ReadFile(ini).find("AFMPath=/afm/here"), std::string::npos);
    EXPECT_EQ(ReadFile(ini).find("Paste\n"), std::string::npos);

    // Opened again it shows Drop; Defaults, then Ok.
    ASSERT_TRUE(WriteFile(ini, ""));
    r = WithPerson(job, [&] {
        unsigned long w = WaitForWindow("IMPORT_OPTIONS");
        ASSERT_NE(w, 0u);
        ClickControl(w, t, optctl::Save);   // what it shows: the kept Drop
        WaitForFileText(ini, "HintReplace=");
        ClickControl(w, t, optctl::PasteSubrs);
        ClickControl(w, t, optctl::KernNone);
        ClickControl(w, t, optctl::Defaults);
        ClickControl(w, t, optctl::Ok);
    });
    EXPECT_EQ(r, 1);
    EXPECT_NE(ReadFile(ini).find("HintReplace=Drop"), std::string::npos) << ReadFile(ini);
    ImportOptions want = ImportOptions::Defaults();
    SetOptionDefaults(want);
    want.setList(opt::AfmPath, "/afm/here");
    EXPECT_EQ(options.bytes, want.bytes);   // the built-in values, the lists untouched
    EXPECT_EQ(options.kerning(), KerningSource::Afm);
    EXPECT_FALSE(options.pasteSubrs());
}

TEST(ImportOptionsScreen, ListsTypedBeforeDefaultsStayForOk) {
    ASSERT_TRUE(screen::ScreenAvailable());
    ImportOptions options = ImportOptions::Defaults();
    options.setList(opt::AfmPath, "/afm/here");
    options.setList(opt::PfmPath, "/pfm/here");
    options.set(opt::PasteSubrs, true);
    ImportJob job;
    job.setup.options = &options;
    const screen::DialogTemplate& t = *FindLibraryDialogTemplate("IMPORT_OPTIONS");
    int r = WithPerson(job, [&] {
        unsigned long w = WaitForWindow("IMPORT_OPTIONS");
        ASSERT_NE(w, 0u);
        // Typed into the AFM field (replacing what it held), not confirmed by anything.
        ClickControl(w, t, optctl::AfmPath);
        Xdo("key ctrl+a");
        Xdo("type --delay 5 '/typed/afm;/more afm'");
        ClickControl(w, t, optctl::Defaults);
        ClickControl(w, t, optctl::Ok);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(options.list(opt::AfmPath), "/typed/afm;/more afm");
    EXPECT_EQ(options.list(opt::PfmPath), "/pfm/here");
    EXPECT_FALSE(options.pasteSubrs()) << "Defaults set the choices";
}

}  // namespace
}  // namespace wxr
