// The frame of the job's exchange file: its header and opening records in the file the
// program made, and its closing records at the end.
#pragma once

#include <string_view>

namespace wxr {

struct ImportJob;

// Job-level: opens the file the program made at path as the job's exchange file and writes
// the header and records 1 and 4 (8437 when it cannot be opened). With fd, the file is
// already open there (new and empty) and is taken as it is.
void StartExchangeFile(ImportJob& job, std::string_view path, int fd = -1);
// Records 5 and 2, then close.
void FinishExchangeFile(ImportJob& job);

}  // namespace wxr
