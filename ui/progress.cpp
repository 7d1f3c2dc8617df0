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
    job.ErrorCode = 0;
}

void CloseProgressWindow(ImportJob& job) {
    if (!job.progressOpen) return;
    job.progressOpen = false;
    if (job.progress != nullptr) job.progress->close();
}

void SetProgressText(ImportJob& job, ProgressControl control, std::string_view text) {
    if (!job.progressOpen || job.progress == nullptr) return;
    if (CharCount(text) > 255) {
        job.progress->setText(control, CutChars(text, 255));
        return;
    }
    job.progress->setText(control, text);
}

void SetProgressNumber(ImportJob& job, ProgressControl control, long value) {
    if (!job.progressOpen || job.progress == nullptr) return;
    job.progress->setText(control, std::to_string(value));
}

bool PollProgress(ImportJob& job) {
    // The header-only read turns polling off: then it is as if no window were open.
    if (!job.progressOpen || job.pollingOff) return false;
    if (job.ErrorCode > 0) return true;
    if (job.progress != nullptr && job.progress->pumpCancel()) job.ErrorCode = err::Cancelled;
    return job.ErrorCode > 0;
}

void ShowMessageDialog(ImportJob& job, std::string_view text) {
    if (job.messages == nullptr) return;
    job.messages->showMessage(CutChars(text, 120));
}

}  // namespace wxr
