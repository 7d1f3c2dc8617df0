/*
 * Records a job's failure so that the first text survives later failures, while failAs can still
 * replace the code.
 */
#include "model/status.h"

#include "model/job.h"
#include "model/text.h"

namespace wxr {

void JobStatus::fail(std::int16_t code, std::string_view text) {
    if (failed()) return;
    ErrorCode = code;
    ErrorText = CutChars(text, kErrorTextChars);
}

void JobStatus::failAs(std::int16_t code) {
    // Tested before the code is set, since a positive code would make failed() true and keep stale
    // text.
    if (!failed()) ErrorText.clear();
    ErrorCode = code;
}

void Complain(ImportJob& job, bool ok, std::string_view text) {
    if (ok || job.outcome.StrictLevel <= 0) return;
    job.status.fail(err::Complaint, text);
}

}  // namespace wxr
