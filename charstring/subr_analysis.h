// The analysis of the converted subroutines: output numbers, offsets and call markers.
#pragma once

#include <cstdint>

#include "charstring/charstring_context.h"

namespace wxr {

// Runs over the SubrTable once every subroutine is converted and numbers the kept ones
// (outputSubrCount: how many); false when the job must stop.
bool AnalyzeSubrs(CharstringContext& context, std::uint16_t& outputSubrCount);

}  // namespace wxr
