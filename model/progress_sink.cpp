#include "model/progress_sink.h"

#include <charconv>

#include "model/job.h"
#include "model/text.h"

namespace wxr {

void ProgressScreen::setNumber(ProgressControl control, long value) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    setText(control, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void SetProgressText(ImportJob& job, ProgressControl control, std::string_view text) {
    if (!job.setup.progressOpen || job.setup.progress == nullptr) return;
    if (CharCount(text) > 255) {
        job.setup.progress->setText(control, CutChars(text, 255));
        return;
    }
    job.setup.progress->setText(control, text);
}

void SetProgressNumber(ImportJob& job, ProgressControl control, long value) {
    if (!job.setup.progressOpen || job.setup.progress == nullptr) return;
    job.setup.progress->setNumber(control, value);
}

bool PollProgress(ImportJob& job) {
    if (!job.setup.progressOpen) return false;
    if (job.failed()) return true;
    if (job.setup.progress != nullptr && job.setup.progress->pumpCancel()) job.status.fail(err::Cancelled);
    return job.failed();
}

}  // namespace wxr
