#include "charstring/flex.h"

#include <algorithm>

#include "model/job.h"
#include "charstring/outline_builder.h"

namespace wxr {

void FlexRecordMove(ImportJob& job) {
    InterpreterState& cs = job.scratch.cs;
    // Entries 1..8 exist; further moves of an over-long flex only move the pen.
    if (cs.flexCount < 0) cs.flexCount = 0;
    if (cs.flexCount >= 8) return;
    ++cs.flexCount;
    cs.FlexPoints[cs.flexCount] = FlexPoint{cs.x, cs.y};
}

void FlexEnd(ImportJob& job) {
    InterpreterState& cs = job.scratch.cs;
    static constexpr std::uint8_t kTypes[6] = {pt::Control1, pt::Control2, pt::CurveEnd,
                                               pt::Control1, pt::Control2, pt::CurveEnd};
    for (int i = 0; i < 6 && cs.builder && !job.failed(); ++i) {
        const FlexPoint& p = cs.FlexPoints[2 + i];
        cs.builder->AddPoint(p.x, p.y, kTypes[i]);
    }
    cs.x = cs.FlexPoints[7].x;
    cs.y = cs.FlexPoints[7].y;
    cs.FlexActive = false;
    cs.flexCount = 0;
}

void FlexAbandon(ImportJob& job) {
    InterpreterState& cs = job.scratch.cs;
    if (!cs.FlexActive) return;
    cs.FlexActive = false;
    const int n = std::clamp(cs.flexCount, 0, 8);
    cs.flexCount = 0;
    if (!cs.builder) return;
    for (int i = 1; i <= n && !job.failed(); ++i)
        cs.builder->AddPoint(cs.FlexPoints[i].x, cs.FlexPoints[i].y, pt::Move);
    // Moves past the eighth were not recorded: the last of them is where the pen stands.
    const FlexPoint& last = cs.FlexPoints[n];
    if (n == 8 && !job.failed() && (last.x != cs.x || last.y != cs.y)) cs.builder->AddPoint(cs.x, cs.y, pt::Move);
}

}  // namespace wxr
