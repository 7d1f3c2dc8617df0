// What both outline builders use to record stems: the walk over a subroutine's calls, the stems a kept subroutine brings, the glyph's
// replacement list. Each builder's file has its own copy (an unnamed namespace), so that
// they inline where they are used.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <vector>

#include "charstring/outline_builder.h"
#include "charstring/subr_builder.h"
#include "charstring/subr_table.h"
#include "charstring/walk_stack.h"
#include "model/glyph_table.h"
#include "model/job.h"

namespace wxr {
namespace {

// The subroutines a walk has reached, by number: open addressing in room of its own for
// the few a glyph's hints usually reach, so that a walk costs nothing for the others.
class SeenSubrs {
public:
    // Marks n; false when it was marked already.
    bool mark(int n) {
        if (2 * (used_ + 1) > size_) grow();
        const std::size_t mask = size_ - 1;
        std::size_t c = (static_cast<std::size_t>(n) * 0x9E3779B1u) & mask;
        for (; cells_[c] >= 0; c = (c + 1) & mask)
            if (cells_[c] == n) return false;
        cells_[c] = n;
        ++used_;
        return true;
    }

private:
    void grow() {
        std::vector<int> old(cells_, cells_ + size_);
        heap_.assign(2 * size_, -1);
        cells_ = heap_.data();
        size_ *= 2;
        used_ = 0;
        for (int n : old)
            if (n >= 0) mark(n);
    }
    int inline_[64];
    std::vector<int> heap_;
    int* cells_ = inline_;
    std::size_t size_ = 64;
    std::size_t used_ = 0;

public:
    SeenSubrs() { std::fill(std::begin(inline_), std::end(inline_), -1); }
    SeenSubrs(const SeenSubrs&) = delete;
    SeenSubrs& operator=(const SeenSubrs&) = delete;
};

// Walks subroutine n and, from its last call to its first, what it calls, once each, each
// subroutine before its callees: a subroutine reached again (a loop of calls, or a second
// path) adds nothing new. The path is kept on an explicit stack, however long the chain.
template <typename Visit>
void WalkCalls(const CharstringContext& ctx, std::int16_t n, SeenSubrs& seen, Visit&& visit) {
    struct Frame {
        std::uint16_t firstCall;
        int next;   // the index of the next call to follow; -1 when all are followed
    };
    // The subroutine visited; nullptr when it is none, was reached before or the job failed.
    auto enter = [&](std::int16_t m) -> const SubrEntry* {
        SubrEntry* e = SubrAt(ctx, m);
        if (!e || !seen.mark(m)) return nullptr;
        visit(m, *e);
        return ctx.failed() ? nullptr : e;
    };
    const SubrEntry* e = enter(n);
    if (!e || e->callCount == 0) return;
    // The subroutine whose calls are followed is in locals, its callers on the path.
    WalkStack<Frame, 32> path;
    Frame at{e->firstCall, static_cast<int>(e->callCount) - 1};
    for (;;) {
        if (at.next >= 0) {
            const std::int32_t m = SubrCallAt(*ctx.font, static_cast<std::size_t>(at.firstCall) + static_cast<std::size_t>(at.next--));
            if (m < 0) continue;
            if (const SubrEntry* c = enter(static_cast<std::int16_t>(m))) {
                path.push(at);
                at = Frame{c->firstCall, static_cast<int>(c->callCount) - 1};
            }
            continue;
        }
        if (path.empty()) return;
        at = path.top();
        path.pop();
    }
}

// The stems stored with subroutine e, added by the builder itself (no virtual call): adding
// does not touch the entry, so they are read from it as they are added.
template <typename Builder>
void AddStoredHints(Builder& b, const SubrEntry& e) {
    for (const Hint& x : e.vhints) b.AddHint(x.pos, x.width, HintKind::Vertical);
    for (const Hint& x : e.hhints) b.AddHint(x.pos, x.width, HintKind::Horizontal);
}

// Appends to a glyph's replacement list, with room for the usual few from the first one on.
inline void AddReplacement(std::vector<HintReplacement>& list, HintReplacement r) {
    if (list.capacity() == 0) list.reserve(16);
    list.push_back(r);
}

}  // namespace
}  // namespace wxr
