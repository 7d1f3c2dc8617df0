// The analysis of the converted subroutines: output numbers, offsets and call markers.
#pragma once

namespace wxr {

struct ImportJob;

// Runs over the SubrTable once every subroutine is converted; false when the job must stop.
bool AnalyzeSubrs(ImportJob& job);

}  // namespace wxr
