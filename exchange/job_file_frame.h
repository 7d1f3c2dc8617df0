// The frame of the job's exchange file: its header and opening records in the file the
// program made, and its closing records at the end.
#pragma once

#include <string_view>

namespace wxr {

class ExchangeWriter;
struct Diagnostics;

// Opens the file the program made at path in w, which reports its write failures into
// status, and writes the header and records 1 and 4 (8437 into status when it cannot be
// opened). With fd, the file is already open there (new and empty) and is taken as it is.
void StartExchangeFile(ExchangeWriter& w, Diagnostics& status, std::string_view path, int fd = -1);
// Records 5 and 2, then close.
void FinishExchangeFile(ExchangeWriter& w);

}  // namespace wxr
