/*
 * Turns the run of one subroutine into a stored SubrEntry. Points gather in the scratch list from
 * slot 1, while d keeps the box, the last position, the flags and the range in the shared call
 * list. Write then copies the result into the table with y negated. Callsubr relies on what an
 * earlier Write left in the callee's entry, so a callee numbered at or above the caller is marked
 * as a forward call instead.
 */
#include "charstring/subr_builder.h"

#include <algorithm>
#include <string>

#include "model/job.h"
#include "charstring/hints.h"
#include "charstring/stem_recording.h"
#include "resources/strings.h"

namespace wxr {

bool AppendSubrCall(FontTables& font, BuilderData& d, std::int16_t subr) {
    if (font.subrCallCount >= kSubrCallListSize) return false;
    if (font.subrCalls.size() < static_cast<std::size_t>(kSubrCallListSize))
        font.subrCalls.resize(kSubrCallListSize, 0);
    font.subrCalls[font.subrCallCount] = static_cast<std::uint16_t>(subr);
    ++font.subrCallCount;
    // The count is already raised, so it is the 1-based position just filled: after 7 earlier
    // calls the new one lies in subrCalls[7] and firstCall becomes 8.
    if (d.callCount == 0) d.firstCall = font.subrCallCount;
    ++d.callCount;
    return true;
}

SubrOutlineBuilder::SubrOutlineBuilder(CharstringContext& context, std::int16_t subr)
    : OutlineBuilder(context, subr), subr_(subr), hints_(context) {
    hints_.StartSubr();
}

void SubrOutlineBuilder::AddPointAfterCheck(std::int16_t x, std::int16_t y, std::uint8_t type) {
    if (d.pointCount >= kMaxPoints) {
        std::string text(LoadString(err::TooManyPointsSubr, ctx_.language));
        text += std::to_string(subr_);
        ctx_.fail(err::TooManyPointsSubr, text);
        return;
    }
    ++d.pointCount;
    if (ctx_.scratch->subrPoints.size() < static_cast<std::size_t>(d.pointCount) + 1)
        ctx_.scratch->subrPoints.resize(static_cast<std::size_t>(d.pointCount) + 205);
    ctx_.scratch->subrPoints[d.pointCount] = OutlinePoint{x, y, type};
    // A call marker holds a subroutine number in x, not a coordinate, so it must not move the last
    // position or widen the box.
    if (type != pt::Call) {
        d.lastX = x;
        d.lastY = y;
        Widen(x, y);
    }
}

void SubrOutlineBuilder::Seac(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t,
                              std::int16_t) {
    if (ctx_.status->StrictLevel > 0) ctx_.status->complain(false, "TF - Seac");
}

Pen SubrOutlineBuilder::Callsubr(std::int16_t index, std::int16_t n, Pen pen) {
    SubrEntry* e = SubrAt(ctx_, n);
    if (!e) return pen;  // the interpreter only calls with numbers of the table
    // The callee's own calls are read before this call is appended.
    bool calleeForward = false;
    for (std::uint16_t i = 0; i < e->callCount; ++i) {
        SubrEntry* c = SubrAt(ctx_, SubrCallAt(*ctx_.font, static_cast<std::size_t>(e->firstCall) + i));
        if (c && (c->flags & sf::ForwardCall)) calleeForward = true;
    }
    AppendSubrCall(*ctx_.font, d, n);
    d.flags |= static_cast<std::uint16_t>(e->flags & (sf::HasVStem3 | sf::HasHStem3));
    // A subroutine that calls one replacing hints through the empty subroutine 3 does so too.
    if (e->replacesHintsInline)
        if (SubrEntry* self = SubrAt(ctx_, subr_)) self->replacesHintsInline = true;
    if (e->flags & sf::HintSubr) {
        if (e->flags & (sf::HasHHints | sf::HasVHints)) AddSubrHints(index, n);
        return pen;
    }
    // With index 5 calling 9, the marker is (9, -1) and 9 gets ForwardCall. When 7 then calls 5,
    // the list of 5 names 9, so this call is a forward one too and 5 is flagged in turn.
    if (n < index && !calleeForward) {
        AddPoint(n, 0, pt::Call);
        if (ctx_.failed()) return pen;
        pen.x = static_cast<std::int16_t>(pen.x + e->dx);
        // Write turned the sign of dy, so it is subtracted here: a callee that ended at y -30 has
        // dy 30, and a pen at 100 goes to 70.
        pen.y = static_cast<std::int16_t>(pen.y - e->dy);
        // AddPoint leaves the last position alone for markers; without this, Write would store a
        // dx and dy that lack the callee's advance.
        d.lastX = pen.x;
        d.lastY = pen.y;
    } else {
        AddPoint(n, -1, pt::Call);
        if (ctx_.failed()) return pen;
        e->flags |= sf::ForwardCall;
    }
    Widen(pen.x, pen.y);
    if (e->flags & (sf::HasHHints | sf::HasVHints)) AddSubrHints(index, n);
    return pen;
}

void SubrOutlineBuilder::Write(std::int16_t n) {
    SubrEntry* e = SubrAt(ctx_, n);
    if (!e) return;
    ctx_.font->subrBoxes.subrs = nullptr;   // the kept boxes are measured anew
    if (d.pointCount > 0) {
        d.flags |= sf::Draws;
        e->points.assign(ctx_.scratch->subrPoints.begin() + 1, ctx_.scratch->subrPoints.begin() + 1 + d.pointCount);
        // Markers are turned as well: 0 stays 0, and the -1 of a forward call is stored as 1.
        for (OutlinePoint& p : e->points) p.y = static_cast<std::int16_t>(-p.y);
        std::vector<std::uint8_t>().swap(e->charstring);   // the stored charstring is given up
        // Negation swaps the ends of the box: ymin -20 and ymax 700 become -700 and 20, so the old
        // ymin is kept until ymax is set.
        std::int16_t ymin = d.ymin;
        d.ymin = static_cast<std::int16_t>(-d.ymax);
        d.ymax = static_cast<std::int16_t>(-ymin);
        d.lastY = static_cast<std::int16_t>(-d.lastY);
    } else {
        e->points.clear();
    }
    e->hhints.assign(ctx_.scratch->hhints.begin() + 1, ctx_.scratch->hhints.begin() + 1 + ctx_.scratch->hhintCount);
    e->vhints.assign(ctx_.scratch->vhints.begin() + 1, ctx_.scratch->vhints.begin() + 1 + ctx_.scratch->vhintCount);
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
    e->sidebearing = ctx_.scratch->cs.sidebearingX;
    // Merged, not assigned: a caller may already have set ForwardCall or HintCallee on this entry.
    e->flags |= d.flags;
}

// Stems and hint replacements.

void SubrOutlineBuilder::AddHint(std::int16_t pos, std::int16_t width, HintKind kind) {
    d.flags |= hints_.SubrStem(Hint{pos, width}, kind == HintKind::Horizontal);
}

void SubrOutlineBuilder::AddSubrHints(std::int16_t /*index*/, std::int16_t n) {
    if (SubrEntry* e = SubrAt(ctx_, n)) AddStoredHints(*this, *e);
}

void SubrOutlineBuilder::HintReplace(std::int16_t /*index*/, std::int16_t n) {
    SubrEntry* e = SubrAt(ctx_, n);
    if (!e) return;
    // Through the empty subroutine 3 the new stems come after the call of this subroutine:
    // its outline stays as it is, its callers start the set.
    if (IsEmptySubr3(ctx_, n)) {
        if (SubrEntry* self = SubrAt(ctx_, subr_)) self->replacesHintsInline = true;
        return;
    }
    // With HintSubr set, a later Callsubr of n takes its stems but adds no marker and leaves the
    // pen where it is.
    e->flags |= sf::HintCallee | sf::HintSubr;
    AddPoint(n, 0, pt::Call);
}

}  // namespace wxr
