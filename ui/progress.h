// The progress window and the message box of one job, opened and closed by the program;
// the stages reach the window through model/progress_sink.h.
#pragma once

#include <string_view>

#include "model/progress_sink.h"

namespace wxr {

struct ImportJob;

void OpenProgressWindow(ImportJob& job);
void CloseProgressWindow(ImportJob& job);
// The job's message in the D_MSG box; text at most 120 characters.
void ShowMessageDialog(ImportJob& job, std::string_view text);

}  // namespace wxr
