// Flex: the moves between the calls of the standard subroutines 1 and 0 become two curves.
// One Flex belongs to one charstring run; the run hands it the pen and its builder.
#pragma once

#include <cstdint>

#include "charstring/outline_builder.h"
#include "model/status.h"

namespace wxr {

class Flex {
public:
    bool Active() const { return active_; }
    // The call of subroutine 1: the moves from now on are recorded.
    void Begin() { active_ = true; }
    // A move while the flex is open: the new pen position is recorded (at most eight).
    void RecordMove(Pen pen);
    // The end call: entries 2..7 go to the builder as two curves; returns the pen after
    // the flex (entry 7). The flex is closed and its count reset.
    Pen End(OutlineBuilder& builder, const Diagnostics& status);
    // A flex that is not closed before the next drawing operator or the end of the
    // charstring is no flex: its recorded moves go to the builder as the ordinary moves
    // they are, and the flex is closed. Nothing happens when no flex is open.
    void Abandon(OutlineBuilder& builder, Pen pen, const Diagnostics& status) {
        if (active_) AbandonOpen(builder, pen, status);
    }

private:
    void AbandonOpen(OutlineBuilder& builder, Pen pen, const Diagnostics& status);

    bool active_ = false;
    Pen points_[9] = {};   // entries 1..8
    int count_ = 0;
};

}  // namespace wxr
