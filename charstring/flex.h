// Flex: the moves between the calls of the standard subroutines 1 and 0 become two curves.
#pragma once

#include <cstdint>

namespace wxr {

struct ImportJob;

// A move while a flex is open: the new current point is recorded (at most eight).
void FlexRecordMove(ImportJob& job);
// The end call: entries 2..7 go to the builder as two curves; the current point
// becomes entry 7; the flex is closed and its count reset.
void FlexEnd(ImportJob& job);
// A flex that is not closed before the next drawing operator or the end of the charstring
// is no flex: its recorded moves go to the builder as the ordinary moves they are, and the
// flex is closed. Nothing happens when no flex is open.
void FlexAbandon(ImportJob& job);

}  // namespace wxr
