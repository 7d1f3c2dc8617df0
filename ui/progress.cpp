// The progress window and the message dialog as the stages reach them.
#include "ui/progress.h"

#include <string>

#include "model/job.h"
#include "model/text.h"

namespace wxr {

// Opens and closes a job's progress window and hands its messages to the message screen. The
// progressOpen flag pairs each open with one close, and it is kept even when the job has no
// progress screen. Opening again closes the earlier window first.
void OpenProgressWindow(JobSetup& setup) {
    if (setup.progressOpen) CloseProgressWindow(setup);
    setup.progressOpen = true;
    if (setup.progress != nullptr) setup.progress->open();
    const Progress progress{setup.progress, true};
    progress.setText(ProgressControl::CharsCounter, "0");
    progress.setText(ProgressControl::SubrsCounter, "0");
    progress.setText(ProgressControl::HintsCounter, "0");
    progress.setText(ProgressControl::FontLine, "");
    progress.setText(ProgressControl::StageLine, "");
    progress.setText(ProgressControl::CornerLabel, "");
}

void CloseProgressWindow(JobSetup& setup) {
    if (!setup.progressOpen) return;
    setup.progressOpen = false;
    if (setup.progress != nullptr) setup.progress->close();
}

// Without a message screen the text is dropped.
void ShowMessageDialog(const JobSetup& setup, std::string_view text) {
    if (setup.messages == nullptr) return;
    setup.messages->showMessage(CutChars(text, 120));
}

}  // namespace wxr
