#include "charstring/subr_builder.h"

#include <algorithm>
#include <string>

#include "model/job.h"
#include "charstring/hints.h"
#include "charstring/stem_recording.h"
#include "resources/strings.h"

namespace wxr {

bool AppendSubrCall(ImportJob& job, BuilderData& d, std::int16_t subr) {
    if (job.font.subrCallCount >= kSubrCallListSize) return false;
    if (job.font.subrCalls.size() < static_cast<std::size_t>(kSubrCallListSize))
        job.font.subrCalls.resize(kSubrCallListSize, 0);
    job.font.subrCalls[job.font.subrCallCount] = static_cast<std::uint16_t>(subr);
    ++job.font.subrCallCount;
    if (d.callCount == 0) d.firstCall = job.font.subrCallCount;
    ++d.callCount;
    return true;
}

SubrOutlineBuilder::SubrOutlineBuilder(ImportJob& job, std::int16_t subr) : OutlineBuilder(job, subr), subr_(subr) {
    job.scratch.hhintCount = 0;
    job.scratch.vhintCount = 0;
}

void SubrOutlineBuilder::AddPoint(std::int16_t x, std::int16_t y, std::uint8_t type) {
    BuilderData& data = d;
    const std::size_t n = static_cast<std::size_t>(data.pointCount) + 1;
    std::vector<OutlinePoint>& points = job_.scratch.subrPoints;
    OutlinePoint* const at = points.data();
    // The list full, or no room for the point yet: both out of line.
    if (n > static_cast<std::size_t>(kMaxPoints) || !WithinList(points, n)) [[unlikely]] {
        AddPointAfterCheck(x, y, type);
        return;
    }
    data.pointCount = static_cast<std::uint16_t>(n);
    at[n] = OutlinePoint{x, y, type};
    if (type == pt::Call) return;
    data.lastX = x;
    data.lastY = y;
    Widen(x, y);
}

void SubrOutlineBuilder::AddPointAfterCheck(std::int16_t x, std::int16_t y, std::uint8_t type) {
    if (d.pointCount >= kMaxPoints) {
        std::string text(LoadString(err::TooManyPointsSubr, job_.setup.language));
        text += std::to_string(subr_);
        job_.SetError(err::TooManyPointsSubr, text);
        return;
    }
    ++d.pointCount;
    if (job_.scratch.subrPoints.size() < static_cast<std::size_t>(d.pointCount) + 1)
        job_.scratch.subrPoints.resize(static_cast<std::size_t>(d.pointCount) + 205);
    job_.scratch.subrPoints[d.pointCount] = OutlinePoint{x, y, type};
    if (type != pt::Call) {
        d.lastX = x;
        d.lastY = y;
        Widen(x, y);
    }
}

void SubrOutlineBuilder::Seac(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t,
                              std::int16_t) {
    if (job_.status.StrictLevel > 0) Complain(job_, false, "TF - Seac");
}

Pen SubrOutlineBuilder::Callsubr(std::int16_t index, std::int16_t n, Pen pen) {
    SubrEntry* e = SubrAt(job_, n);
    if (!e) return pen;  // the interpreter only calls with numbers of the table
    // The callee's own calls are read before this call is appended.
    bool calleeForward = false;
    for (std::uint16_t i = 0; i < e->callCount; ++i) {
        SubrEntry* c = SubrAt(job_, SubrCallAt(job_, static_cast<std::size_t>(e->firstCall) + i));
        if (c && (c->flags & sf::ForwardCall)) calleeForward = true;
    }
    AppendSubrCall(job_, d, n);
    d.flags |= static_cast<std::uint16_t>(e->flags & (sf::HasVStem3 | sf::HasHStem3));
    // A subroutine that calls one replacing hints through the empty subroutine 3 does so too.
    if (e->replacesHintsInline)
        if (SubrEntry* self = SubrAt(job_, subr_)) self->replacesHintsInline = true;
    if (e->flags & sf::HintSubr) {
        if (e->flags & (sf::HasHHints | sf::HasVHints)) AddSubrHints(index, n);
        return pen;
    }
    if (n < index && !calleeForward) {
        AddPoint(n, 0, pt::Call);
        if (job_.failed()) return pen;
        pen.x = static_cast<std::int16_t>(pen.x + e->dx);
        pen.y = static_cast<std::int16_t>(pen.y - e->dy);
        d.lastX = pen.x;
        d.lastY = pen.y;
    } else {
        AddPoint(n, -1, pt::Call);
        if (job_.failed()) return pen;
        e->flags |= sf::ForwardCall;
    }
    Widen(pen.x, pen.y);
    if (e->flags & (sf::HasHHints | sf::HasVHints)) AddSubrHints(index, n);
    return pen;
}

void SubrOutlineBuilder::Write(std::int16_t n) {
    SubrEntry* e = SubrAt(job_, n);
    if (!e) return;
    job_.font.subrBoxes.subrs = nullptr;   // the kept boxes are measured anew
    if (d.pointCount > 0) {
        d.flags |= sf::Draws;
        e->points.assign(job_.scratch.subrPoints.begin() + 1, job_.scratch.subrPoints.begin() + 1 + d.pointCount);
        for (OutlinePoint& p : e->points) p.y = static_cast<std::int16_t>(-p.y);
        std::vector<std::uint8_t>().swap(e->charstring);   // the stored charstring is given up
        std::int16_t ymin = d.ymin;
        d.ymin = static_cast<std::int16_t>(-d.ymax);
        d.ymax = static_cast<std::int16_t>(-ymin);
        d.lastY = static_cast<std::int16_t>(-d.lastY);
    } else {
        e->points.clear();
    }
    e->hhints.assign(job_.scratch.hhints.begin() + 1, job_.scratch.hhints.begin() + 1 + job_.scratch.hhintCount);
    e->vhints.assign(job_.scratch.vhints.begin() + 1, job_.scratch.vhints.begin() + 1 + job_.scratch.vhintCount);
    e->outputNumber = 0;
    e->dx = d.lastX;
    e->dy = d.lastY;
    e->xmin = d.xmin;
    e->ymin = d.ymin;
    e->xmax = d.xmax;
    e->ymax = d.ymax;
    e->length = static_cast<std::uint16_t>(d.pointCount * 5u);
    e->pointCount = d.pointCount;
    e->firstCall = d.firstCall;
    e->callCount = static_cast<std::uint8_t>(d.callCount & 0xFF);
    e->width = d.width;
    e->sidebearing = job_.scratch.cs.SidebearingX;
    e->flags |= d.flags;
}

// Stems and hint replacements.

void SubrOutlineBuilder::AddHint(std::int16_t pos, std::int16_t width, HintKind kind) {
    const bool horizontal = kind == HintKind::Horizontal;
    auto& arr = horizontal ? job_.scratch.hhints : job_.scratch.vhints;
    int& count = horizontal ? job_.scratch.hhintCount : job_.scratch.vhintCount;
    const Hint h{pos, width};
    if (FindHint(arr, count, h) || count >= kMaxHints) return;
    ++count;
    arr[static_cast<std::size_t>(count)] = h;
    d.flags |= horizontal ? sf::HasHHints : sf::HasVHints;
}

void SubrOutlineBuilder::AddSubrHints(std::int16_t /*index*/, std::int16_t n) {
    if (SubrEntry* e = SubrAt(job_, n)) AddStoredHints(*this, *e);
}

void SubrOutlineBuilder::HintReplace(std::int16_t /*index*/, std::int16_t n) {
    SubrEntry* e = SubrAt(job_, n);
    if (!e) return;
    // Through the empty subroutine 3 the new stems come after the call of this subroutine:
    // its outline stays as it is, its callers start the set.
    if (IsEmptySubr3(job_, n)) {
        if (SubrEntry* self = SubrAt(job_, subr_)) self->replacesHintsInline = true;
        return;
    }
    e->flags |= sf::HintCallee | sf::HintSubr;
    AddPoint(n, 0, pt::Call);
}

}  // namespace wxr
