// The progress window and the message dialog as the stages reach them.
#include "ui/progress.h"

#include <string>

#include "model/job.h"
#include "model/text.h"

namespace wxr {

void OpenProgressWindow(ImportJob& job) {
    if (job.progressOpen) CloseProgressWindow(job);
    job.progressOpen = true;
    if (job.progress != nullptr) job.progress->open();
    SetProgressText(job, ProgressControl::CharsCounter, "0");
    SetProgressText(job, ProgressControl::SubrsCounter, "0");
    SetProgressText(job, ProgressControl::HintsCounter, "0");
    SetProgressText(job, ProgressControl::FontLine, "");
    SetProgressText(job, ProgressControl::StageLine, "");
    SetProgressText(job, ProgressControl::CornerLabel, "");
}

void CloseProgressWindow(ImportJob& job) {
    if (!job.progressOpen) return;
    job.progressOpen = false;
    if (job.progress != nullptr) job.progress->close();
}

void ShowMessageDialog(ImportJob& job, std::string_view text) {
    if (job.messages == nullptr) return;
    job.messages->showMessage(CutChars(text, 120));
}

}  // namespace wxr
