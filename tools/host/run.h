// One run of wxr-host: the fonts of a request through one filter, each result to its place,
// one line per font, and the exit status.
#pragma once

#include "tools/host/command_line.h"

namespace wxr::host {

constexpr int kExitResult = 0, kExitNoResult = 1, kExitUsage = 2, kExitPartial = 3, kExitKilled = 130;

int BadUsage(const std::string& why);
int Run(const Request& rq);

}  // namespace wxr::host
