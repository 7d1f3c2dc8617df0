// The progress window and the message box of one job, opened and closed by the program;
// the stages reach the window through model/progress_sink.h.
#pragma once

#include <string_view>

#include "model/progress_sink.h"

namespace wxr {

struct JobSetup;

void OpenProgressWindow(JobSetup& setup);
void CloseProgressWindow(JobSetup& setup);
// The job's message in the D_MSG box; text at most 120 characters.
void ShowMessageDialog(const JobSetup& setup, std::string_view text);

}  // namespace wxr
