// The progress window and the message dialog as the stages reach them.
#include "ui/progress.h"

#include <string>

#include "model/job.h"
#include "model/text.h"

namespace wxr {

// An open window is closed first, so each opening starts afresh. The texts are set after open(),
// since that call may build a new window and earlier texts would be lost.
void OpenProgressWindow(ImportJob& job) {
    if (job.setup.progressOpen) CloseProgressWindow(job);
    job.setup.progressOpen = true;
    if (job.setup.progress != nullptr) job.setup.progress->open();
    SetProgressText(job, ProgressControl::CharsCounter, "0");
    SetProgressText(job, ProgressControl::SubrsCounter, "0");
    SetProgressText(job, ProgressControl::HintsCounter, "0");
    SetProgressText(job, ProgressControl::FontLine, "");
    SetProgressText(job, ProgressControl::StageLine, "");
    SetProgressText(job, ProgressControl::CornerLabel, "");
}

// The flag makes a second close harmless, and it is kept even when the job has no progress screen.
void CloseProgressWindow(ImportJob& job) {
    if (!job.setup.progressOpen) return;
    job.setup.progressOpen = false;
    if (job.setup.progress != nullptr) job.setup.progress->close();
}

void ShowMessageDialog(ImportJob& job, std::string_view text) {
    // Without a message screen the text is dropped silently.
    if (job.setup.messages == nullptr) return;
    job.setup.messages->showMessage(CutChars(text, 120));
}

}  // namespace wxr
