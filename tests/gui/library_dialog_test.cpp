// A dialog whose template the host library lacks: the "Application Error" box asks
// whether to go on; Yes answers 2, as Cancel would.
#include <gtest/gtest.h>

#include <future>

#include "model/import_options.h"
#include "pipeline/import_job.h"
#include "gui/gui_support.h"
#include "platform/screen/dialog.h"
#include "ui/file_dialog.h"

namespace wxr {
namespace {

using namespace test;

int RunMissingTemplate(const std::string& key, std::string* caption) {
    ImportOptions options = ImportOptions::Defaults();
    ImportJob job;
    job.setup.options = &options;
    FileDialogRequest request;
    request.templateName = "I_T1_NOT_THERE";
    auto person = std::async(std::launch::async, [&] {
        unsigned long w = WaitForWindow("YES_NO");
        if (w == 0) return;
        if (caption) *caption = Capture("xdotool getwindowname " + std::to_string(w));
        KeyTo(w, key);
    });
    int r = RunFileDialog(request, false, job.setup, job.status);
    person.get();
    return r;
}

TEST(LibraryDialog, MissingTemplateAsksAndYesGoesOn) {
    ASSERT_TRUE(screen::ScreenAvailable());
    std::string caption;
    EXPECT_EQ(RunMissingTemplate("Return", &caption), 2);
    EXPECT_EQ(caption, "Application Error\n");
    EXPECT_FALSE(WindowShown("YES_NO"));
}

}  // namespace
}  // namespace wxr
