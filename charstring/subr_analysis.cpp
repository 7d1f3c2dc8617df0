// Subroutine analysis: turns the converted subroutines into self-contained, numbered
// outlines before the glyphs are converted.
//
// Subroutines may call themselves, directly or through others. Every walk over the call
// graph below keeps a mark per subroutine for "on the current path": a call that leads back
// into a subroutine still being worked on is not followed again. For the hint-only test such
// a call draws nothing (a subroutine made only of calls round a cycle carries no outline and
// is not kept); for the forward calls the callee's advance is taken as it stands. Each
// subroutine is finished at most once per step, so the work is bounded. The walks keep their
// paths on explicit stacks: a chain of calls as long as the Subrs array takes no more of the
// program's stack than a short one.
#include <algorithm>
#include <vector>

#include "model/job.h"
#include "charstring/geometry.h"
#include "charstring/subr_analysis.h"
#include "charstring/subr_builder.h"
#include "charstring/walk_stack.h"
#include "charstring/subr_table.h"
#include "resources/strings.h"

namespace wxr {

namespace {

bool HasList(const SubrEntry& e) { return e.pointCount > 0 && !e.points.empty(); }

std::size_t ListSize(const SubrEntry& e) { return std::min<std::size_t>(e.pointCount, e.points.size()); }

void Release(SubrEntry& e) {
    std::vector<OutlinePoint>().swap(e.points);
    e.pointCount = 0;
}

// Moves the subroutine's box by (-dx, -dy), with its points.
void ShiftBox(SubrEntry& e, int dx, int dy) {
    e.xmin = static_cast<std::int16_t>(e.xmin - dx);
    e.xmax = static_cast<std::int16_t>(e.xmax - dx);
    e.ymin = static_cast<std::int16_t>(e.ymin - dy);
    e.ymax = static_cast<std::int16_t>(e.ymax - dy);
}

void MergeHint(std::vector<Hint>& to, const Hint& h) {
    if (std::find(to.begin(), to.end(), h) == to.end()) to.push_back(h);
}

// The hint merges of one font's subroutines may compare this many stems in all. Each merge
// walks every subroutine its source reaches, so a long chain of calls that each state a
// stem of their own costs the cube of its length: a font beyond this (about a second of
// merging) is refused as having too many subroutines, which pasting them avoids, instead
// of keeping the filter busy for hours. No installed font comes near it (2,472 at most).
constexpr std::uint64_t kMergeWork = std::uint64_t{1} << 28;
// Cancel is looked at every time the work passes a multiple of this.
constexpr std::uint64_t kMergePollEvery = std::uint64_t{1} << 16;

class Analysis {
public:
    Analysis(CharstringContext& ctx, std::uint16_t& outputs)
        : ctx_(ctx), font_(*ctx.font), scratch_(*ctx.scratch), outputs_(outputs),
          last_(std::min<int>(ctx.subrsCount, static_cast<int>(font_.subrs.size()) - 1)) {}

    SubrEntry* At(int n) { return SubrAt(font_, n); }
    bool Drawing(int a) { return At(a) && (At(a)->flags & sf::Draws); }

    // Merges the hints of b and of the subroutines b calls, depth first, each before its
    // callees and a subroutine's last call first, into a's stored arrays.
    // One mark table serves every merge: a merge takes a fresh stamp instead of clearing
    // a table as long as the whole Subrs array.
    void MergeHintsOf(SubrEntry& a, int b) {
        if (mergeSeen_.size() != font_.subrs.size()) mergeSeen_.assign(font_.subrs.size(), 0);
        if (++mergeStamp_ == 0) {
            std::fill(mergeSeen_.begin(), mergeSeen_.end(), 0u);
            mergeStamp_ = 1;
        }
        const SubrEntry* eb = MergeOne(a, b);
        if (!eb) return;
        // The subroutine being walked is in locals, those whose calls are still to follow
        // on calls_.
        CallsFrame at{eb->firstCall, static_cast<int>(eb->callCount) - 1};
        for (;;) {
            if (at.next >= 0) {
                const std::int32_t c = SubrCallAt(font_, static_cast<std::size_t>(at.firstCall) + static_cast<std::size_t>(at.next--));
                if (c < 0) continue;
                if (const SubrEntry* ec = MergeOne(a, c)) {
                    calls_.push(at);
                    at = CallsFrame{ec->firstCall, static_cast<int>(ec->callCount) - 1};
                }
                continue;
            }
            if (calls_.empty() || stopped_) {
                calls_.clear();
                return;
            }
            at = calls_.top();
            calls_.pop();
        }
    }

    // A subroutine whose outline is only calls of subroutines that draw nothing
    // becomes a hint carrier. Each callee is looked at before its caller goes on.
    void HintOnly(int root) {
        SubrEntry* e = At(root);
        if (!e || state_[static_cast<std::size_t>(root)] != 0) return;
        state_[static_cast<std::size_t>(root)] = 1;
        // The subroutine being looked at is in locals, its callers on hintOnly_.
        HintOnlyFrame at{root, 0, HintOnlyPoints(*e), false};
        for (;;) {
            bool descended = false;
            for (; at.i < at.n && !at.draws; ++at.i) {
                const OutlinePoint p = e->points[at.i];
                if (IsDeletedPoint(p.type)) continue;
                if (!IsCallMarker(p.type)) {
                    at.draws = true;
                    break;
                }
                const int b = p.x;
                SubrEntry* eb = At(b);
                if (!eb) {
                    at.draws = true;
                    break;
                }
                // A call back into a subroutine still being looked at adds no drawing of its own.
                const std::uint8_t st = state_[static_cast<std::size_t>(b)];
                if (st == 1) continue;
                if (st == 0) {   // the callee is looked at first
                    hintOnly_.push(at);
                    state_[static_cast<std::size_t>(b)] = 1;
                    at = HintOnlyFrame{b, 0, HintOnlyPoints(*eb), false};
                    e = eb;
                    descended = true;
                    break;
                }
                AfterCallee(*e, b, at.draws);
            }
            if (descended) continue;
            if (!at.draws) {
                e->flags = static_cast<std::uint16_t>((e->flags | sf::HintCallee) & ~sf::Draws);
                Release(*e);
            }
            state_[static_cast<std::size_t>(at.subr)] = 2;
            if (hintOnly_.empty()) return;
            // Back in the caller, at the point that calls the subroutine just looked at.
            const int callee = at.subr;
            at = hintOnly_.top();
            hintOnly_.pop();
            e = At(at.subr);
            AfterCallee(*e, callee, at.draws);
            ++at.i;
        }
    }

    // Applies the advances of forward calls, callees first (a subroutine's last call first).
    void Resolve(int root) {
        const SubrEntry* e = ToResolve(root);
        if (!e) return;
        // The subroutine being resolved is in locals, its callers on resolve_.
        ResolveFrame at{root, e->firstCall, static_cast<int>(e->callCount) - 1};
        for (;;) {
            if (at.next >= 0) {
                const std::int32_t c = SubrCallAt(font_, static_cast<std::size_t>(at.firstCall) + static_cast<std::size_t>(at.next--));
                if (c < 0) continue;
                if (const SubrEntry* ec = ToResolve(c)) {
                    resolve_.push(at);
                    at = ResolveFrame{c, ec->firstCall, static_cast<int>(ec->callCount) - 1};
                }
                continue;
            }
            ResolveOne(at.subr);
            if (resolve_.empty()) return;
            at = resolve_.top();
            resolve_.pop();
        }
    }

    bool Run();

private:
    // A subroutine of a merge whose calls are followed from the last one back.
    struct CallsFrame {
        std::uint16_t firstCall;
        int next;   // the index of the next call to follow; -1 when all are followed
    };
    struct ResolveFrame {
        int subr;
        std::uint16_t firstCall;
        int next;   // the index of the next call to follow; -1 when all are followed
    };
    // A subroutine on the path of the hint-only walk.
    struct HintOnlyFrame {
        int subr;
        std::size_t i;   // the point being looked at
        std::size_t n;   // the points to look at
        bool draws;
    };

    // The merge reaches subroutine b: its hints go into a. Returns b's entry when its calls
    // are to be followed, nullptr when it has none or was reached before.
    const SubrEntry* MergeOne(SubrEntry& a, int b) {
        SubrEntry* eb = At(b);
        if (stopped_ || !eb || mergeSeen_[static_cast<std::size_t>(b)] == mergeStamp_) return nullptr;
        mergeSeen_[static_cast<std::size_t>(b)] = mergeStamp_;
        if (!CountWork(1 + eb->vhints.size() * (a.vhints.size() + 1) + eb->hhints.size() * (a.hhints.size() + 1)))
            return nullptr;
        if (&a != eb) {
            for (const Hint& h : eb->vhints) MergeHint(a.vhints, h);
            for (const Hint& h : eb->hhints) MergeHint(a.hhints, h);
            if (!a.vhints.empty()) a.flags |= sf::HasVHints;
            if (!a.hhints.empty()) a.flags |= sf::HasHHints;
        }
        return eb;
    }

    // The points the hint-only walk looks at.
    static std::size_t HintOnlyPoints(const SubrEntry& e) {
        return HasList(e) && !(e.flags & sf::HintCallee) ? ListSize(e) : 0;
    }

    // After the callee b of e was looked at: a hint carrier gives its hints, any other draws.
    void AfterCallee(SubrEntry& e, int b, bool& draws) {
        if (At(b)->flags & sf::HintCallee)
            MergeHintsOf(e, b);
        else
            draws = true;
    }

    // Subroutine a when it is still to be resolved, marked as being resolved; else nullptr.
    const SubrEntry* ToResolve(int a) {
        SubrEntry* e = At(a);
        if (!e || state_[static_cast<std::size_t>(a)] != 0) return nullptr;
        if ((e->flags & sf::Resolved) || e->points.empty() || !(e->flags & sf::Draws)) return nullptr;
        state_[static_cast<std::size_t>(a)] = 1;
        return e;
    }

    // Subroutine a, its callees resolved: its points and box take the advances of its calls.
    void ResolveOne(int a) {
        SubrEntry* e = At(a);
        int cx = 0, cy = 0, sx = 0, sy = 0;
        // The advance and the box as the points pass, kept in locals and stored at the end:
        // a call of the subroutine itself reads the advance as it stands at that point.
        std::int16_t dx = e->dx, dy = e->dy;
        std::int16_t xmin = e->xmin, ymin = e->ymin, xmax = e->xmax, ymax = e->ymax;
        const std::size_t n = ListSize(*e);
        OutlinePoint* const points = e->points.data();
        for (std::size_t i = 0; i < n; ++i) {
            OutlinePoint& p = points[i];
            if (IsDeletedPoint(p.type)) continue;
            if (IsCallMarker(p.type)) {
                const SubrEntry* b = At(p.x);
                const int bdx = b == e ? dx : b ? b->dx : 0, bdy = b == e ? dy : b ? b->dy : 0;
                cx += bdx;
                cy += bdy;
                if (p.y != 0) {
                    sx += bdx;
                    sy += bdy;
                    p.y = 0;
                }
            } else {
                p.x = static_cast<std::int16_t>(p.x + sx);
                p.y = static_cast<std::int16_t>(p.y + sy);
                cx = p.x;
                cy = p.y;
            }
            dx = static_cast<std::int16_t>(cx);
            dy = static_cast<std::int16_t>(cy);
            xmin = std::min(xmin, dx);
            ymin = std::min(ymin, dy);
            xmax = std::max(xmax, dx);
            ymax = std::max(ymax, dy);
        }
        e->dx = dx;
        e->dy = dy;
        e->xmin = xmin;
        e->ymin = ymin;
        e->xmax = xmax;
        e->ymax = ymax;
        e->flags |= sf::Resolved;
        state_[static_cast<std::size_t>(a)] = 2;
    }

    void ResetState() { state_.assign(font_.subrs.size(), 0); }

    // Adds to the merges' work; false (and the analysis stops) past the bound or on Cancel.
    bool CountWork(std::uint64_t n) {
        const std::uint64_t before = work_;
        work_ += n;
        if (work_ > kMergeWork) {
            stopped_ = true;
            ctx_.fail(err::TooManySubrs);
        } else if (work_ / kMergePollEvery != before / kMergePollEvery && ctx_.poll()) {
            stopped_ = true;   // Cancel: the job's error is set
        }
        return !stopped_;
    }

    CharstringContext& ctx_;
    FontTables& font_;
    CharstringScratch& scratch_;
    std::uint16_t& outputs_;   // the kept subroutines numbered
    int last_;
    std::vector<std::uint8_t> state_;  // 0 not visited, 1 on the current path, 2 finished
    std::vector<std::uint32_t> mergeSeen_;  // subroutines reached by the current hint merge
    std::uint32_t mergeStamp_ = 0;
    std::uint64_t work_ = 0;   // stems compared and subroutines reached by the merges
    bool stopped_ = false;     // the merges went past their bound, or Cancel was pressed
    // The paths of the walks: a chain of calls may be as long as the Subrs array.
    WalkStack<HintOnlyFrame, 64> hintOnly_;
    WalkStack<CallsFrame, 64> calls_;
    WalkStack<ResolveFrame, 64> resolve_;
};

bool Analysis::Run() {
    outputs_ = 0;
    const int offsets = std::min<int>(ctx_.subrsCount, static_cast<int>(scratch_.subrOffsetX.size()) - 1);
    for (int a = 1; a <= offsets; ++a) scratch_.subrOffsetX[a] = scratch_.subrOffsetY[a] = 0;
    auto offX = [&](int a) -> std::int16_t { return a >= 1 && a <= offsets ? scratch_.subrOffsetX[a] : std::int16_t{0}; };
    auto offY = [&](int a) -> std::int16_t { return a >= 1 && a <= offsets ? scratch_.subrOffsetY[a] : std::int16_t{0}; };

    // Hint-only subroutines.
    ResetState();
    for (int a = 1; a <= last_ && !stopped_; ++a)
        if (Drawing(a)) HintOnly(a);
    if (stopped_) return false;

    // Calls of subroutines that draw nothing are deleted; hint subroutines give their hints.
    for (int a = 1; a <= last_; ++a) {
        if (!Drawing(a)) continue;
        SubrEntry& e = *At(a);
        const std::size_t n = ListSize(e);
        bool any = false;
        for (std::size_t i = 0; i < n; ++i) {
            OutlinePoint& p = e.points[i];
            if (IsCallMarker(p.type)) {
                const SubrEntry* b = At(p.x);
                const std::uint16_t bf = b ? b->flags : 0;
                if (!b || (bf & (sf::HintCallee | sf::HintSubr)) || !(bf & sf::Draws)) {
                    p.type = pt::Deleted;
                    if (bf & sf::HintSubr) MergeHintsOf(e, p.x);
                }
            }
            if (!IsDeletedPoint(p.type)) any = true;
        }
        if (!any) {
            e.flags = static_cast<std::uint16_t>(e.flags & ~sf::Draws);
            Release(e);
        }
    }
    if (stopped_) return false;

    // A leading move becomes the subroutine's offset.
    for (int a = 1; a <= last_; ++a) {
        if (!Drawing(a)) continue;
        SubrEntry& e = *At(a);
        const std::size_t n = ListSize(e);
        std::size_t i = 0;
        while (i < n && IsDeletedPoint(e.points[i].type)) ++i;
        if (i < n && e.points[i].type == pt::Move && a <= offsets) {
            const OutlinePoint m = e.points[i];
            e.points[i].type = pt::Deleted;
            scratch_.subrOffsetX[a] = m.x;
            scratch_.subrOffsetY[a] = m.y;
            e.flags |= sf::LeadingMoveto;
            for (std::size_t k = i + 1; k < n; ++k) {
                OutlinePoint& p = e.points[k];
                if (IsCallMarker(p.type)) continue;
                p.x = static_cast<std::int16_t>(p.x - m.x);
                p.y = static_cast<std::int16_t>(p.y - m.y);
            }
            ShiftBox(e, m.x, m.y);
        }
        e.processed = 1;
    }

    // The marks of the offset pass are cleared for the next pass.
    for (int a = 1; a <= last_; ++a) At(a)->processed = 0;

    // Calls of subroutines that start elsewhere than at their caller's pen.
    std::vector<OutlinePoint> scratch;
    for (int a = 1; a <= last_; ++a) {
        if (!Drawing(a)) continue;
        SubrEntry& e = *At(a);
        if (e.processed) continue;
        const std::size_t n = ListSize(e);
        scratch.clear();
        scratch.reserve(n + 8);
        int h = 0, g = 0, f = 0, ev = 0;
        auto allDeletedBefore = [&](std::size_t outPos) {  // old points 1 .. outPos - 1
            for (std::size_t k = 0; k + 1 < outPos && k < n; ++k)
                if (!IsDeletedPoint(e.points[k].type)) return false;
            return true;
        };
        for (std::size_t i = 0; i < n; ++i) {
            OutlinePoint p = e.points[i];
            if (IsCallMarker(p.type)) {
                const int b = p.x;
                const SubrEntry* eb = At(b);
                const std::int16_t bx = offX(b), by = offY(b);
                if (eb && (bx != 0 || by != 0 || (eb->flags & sf::LeadingMoveto))) {
                    const std::size_t outPos = scratch.size() + 1;
                    if (outPos == 1 || allDeletedBefore(outPos)) {
                        if (a <= offsets) {
                            scratch_.subrOffsetX[a] = static_cast<std::int16_t>(scratch_.subrOffsetX[a] + bx);
                            scratch_.subrOffsetY[a] = static_cast<std::int16_t>(scratch_.subrOffsetY[a] + by);
                        }
                        if (p.y == 0) {
                            f = bx;
                            ev = by;
                        }
                    } else if (scratch.size() < static_cast<std::size_t>(kMaxPoints)) {
                        scratch.push_back(OutlinePoint{static_cast<std::int16_t>(h + bx), static_cast<std::int16_t>(g + by), pt::Move});
                    }
                }
                if (scratch.size() < static_cast<std::size_t>(kMaxPoints)) scratch.push_back(p);
                continue;
            }
            if (!IsDeletedPoint(p.type)) {
                p.x = static_cast<std::int16_t>(p.x - f);
                p.y = static_cast<std::int16_t>(p.y - ev);
                h = p.x;
                g = p.y;
            }
            if (scratch.size() < static_cast<std::size_t>(kMaxPoints)) scratch.push_back(p);
        }
        // The points after a leading call moved to the callee's start: the box goes with them.
        if (f != 0 || ev != 0) ShiftBox(e, f, ev);
        e.points = scratch;
        e.pointCount = static_cast<std::uint16_t>(scratch.size());
        e.length = static_cast<std::uint16_t>(e.pointCount * 5u);
        const bool any = std::any_of(e.points.begin(), e.points.end(), [](const OutlinePoint& q) { return !IsDeletedPoint(q.type); });
        if (!any) {
            e.flags = static_cast<std::uint16_t>(e.flags & ~sf::Draws);
            Release(e);
        }
        e.processed = 1;
    }

    // Output numbers for the subroutines that draw and are no hint callee.
    for (int a = 1; a <= last_; ++a) {
        SubrEntry& e = *At(a);
        if (e.pointCount > 0 && (e.flags & sf::Draws) && !(e.flags & sf::HintCallee)) {
            ++outputs_;
            if (outputs_ > kMaxOutputSubrs) {
                ctx_.fail(err::TooManySubrs);   // shown whole from the string table
                return false;
            }
            e.outputNumber = outputs_;
        } else {
            e.outputNumber = 0;
        }
    }

    // Forward calls take their callee's advance.
    ResetState();
    for (int a = 1; a <= last_; ++a)
        if (Drawing(a)) Resolve(a);

    // Call markers name output numbers.
    if (!ctx_.policy->pasteSubrs) {
        for (int a = 1; a <= last_; ++a) {
            if (!Drawing(a)) continue;
            SubrEntry& e = *At(a);
            const std::size_t n = ListSize(e);
            for (std::size_t i = 0; i < n; ++i) {
                OutlinePoint& p = e.points[i];
                if (!IsCallMarker(p.type)) continue;
                const SubrEntry* b = At(p.x);
                p.x = static_cast<std::int16_t>(b ? b->outputNumber : 0);
            }
        }
    }
    return true;
}

}  // namespace

bool AnalyzeSubrs(CharstringContext& context, std::uint16_t& outputSubrCount) {
    context.progress.setText(ProgressControl::StageLine, LoadString(str::Analysing, context.language));
    Analysis analysis(context, outputSubrCount);
    return analysis.Run();
}

}  // namespace wxr
