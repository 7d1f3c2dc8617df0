#include "charstring/flex.h"

#include <algorithm>

#include "model/outline.h"


namespace wxr {

void Flex::RecordMove(Pen pen) {
    // Entries 1..8 exist; further moves of an over-long flex only move the pen.
    if (count_ < 0) count_ = 0;
    if (count_ >= 8) return;
    ++count_;
    points_[count_] = pen;
}

Pen Flex::End(OutlineBuilder& builder, const Diagnostics& status) {
    static constexpr std::uint8_t kTypes[6] = {pt::Control1, pt::Control2, pt::CurveEnd,
                                               pt::Control1, pt::Control2, pt::CurveEnd};
    for (int i = 0; i < 6 && !status.failed(); ++i) {
        const Pen& p = points_[2 + i];
        builder.AddPoint(p.x, p.y, kTypes[i]);
    }
    const Pen after = points_[7];
    active_ = false;
    count_ = 0;
    return after;
}

void Flex::AbandonOpen(OutlineBuilder& builder, Pen pen, const Diagnostics& status) {
    active_ = false;
    const int n = std::clamp(count_, 0, 8);
    count_ = 0;
    for (int i = 1; i <= n && !status.failed(); ++i) builder.AddPoint(points_[i].x, points_[i].y, pt::Move);
    // Moves past the eighth were not recorded: the last of them is where the pen stands.
    const Pen& last = points_[n];
    if (n == 8 && !status.failed() && (last.x != pen.x || last.y != pen.y)) builder.AddPoint(pen.x, pen.y, pt::Move);
}

}  // namespace wxr
