#include "charstring/hints.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <vector>

#include "model/job.h"
#include "charstring/char_builder.h"
#include "charstring/subr_builder.h"
#include "charstring/walk_stack.h"
#include "model/progress_sink.h"

namespace wxr {

bool AppendHintPair(ImportJob& job, std::uint16_t first, std::uint16_t second) {
    if (job.font.hintMapCount < 0 || job.font.hintMapCount + 2 > kHintMapWords) return false;
    job.font.hintMap[static_cast<std::size_t>(job.font.hintMapCount)] = first;
    job.font.hintMap[static_cast<std::size_t>(job.font.hintMapCount) + 1] = second;
    job.font.hintMapCount += 2;
    return true;
}

namespace {

// The first entry 1..count equal to h, or 0. Each entry is compared as one 32-bit word.
int FindHint(const std::array<Hint, kMaxHints + 1>& a, int count, Hint h) {
    const std::uint32_t key = std::bit_cast<std::uint32_t>(h);
    count = std::min(count, kMaxHints);
    for (int i = 1; i <= count; ++i)
        if (std::bit_cast<std::uint32_t>(a[static_cast<std::size_t>(i)]) == key) return i;
    return 0;
}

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
void WalkCalls(ImportJob& job, std::int16_t n, SeenSubrs& seen, Visit&& visit) {
    struct Frame {
        std::uint16_t firstCall;
        int next;   // the index of the next call to follow; -1 when all are followed
    };
    // The subroutine visited; nullptr when it is none, was reached before or the job failed.
    auto enter = [&](std::int16_t m) -> const SubrEntry* {
        SubrEntry* e = SubrAt(job, m);
        if (!e || !seen.mark(m)) return nullptr;
        visit(m, *e);
        return job.failed() ? nullptr : e;
    };
    const SubrEntry* e = enter(n);
    if (!e || e->callCount == 0) return;
    // The subroutine whose calls are followed is in locals, its callers on the path.
    WalkStack<Frame, 32> path;
    Frame at{e->firstCall, static_cast<int>(e->callCount) - 1};
    for (;;) {
        if (at.next >= 0) {
            const std::int32_t m = SubrCallAt(job, static_cast<std::size_t>(at.firstCall) + static_cast<std::size_t>(at.next--));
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
void AddReplacement(std::vector<HintReplacement>& list, HintReplacement r) {
    if (list.capacity() == 0) list.reserve(16);
    list.push_back(r);
}

}  // namespace

void CharOutlineBuilder::AddHint(std::int16_t pos, std::int16_t width, HintKind kind) {
    ImportJob& job = job_;
    const bool horizontal = kind == HintKind::Horizontal;
    auto& arr = horizontal ? job.scratch.hhints : job.scratch.vhints;
    int& count = horizontal ? job.scratch.hhintCount : job.scratch.vhintCount;
    const std::uint16_t marker = horizontal ? hm::HHint : hm::VHint;
    const bool active = job.scratch.cs.HintSubrActive;
    const bool paste = job.policy.pasteSubrs;
    // Stems stated after a replacement through the empty subroutine 3 form its set: every
    // one of them, also one the glyph already has, belongs to it.
    const bool inlineSet = job.scratch.cs.inlineHintSet && !active;
    const Hint h{pos, width};
    if (int i = FindHint(arr, count, h)) {
        if ((active || inlineSet) && paste) AppendHintPair(job, marker, static_cast<std::uint16_t>(i));
        else if (inlineSet) AddInlineMarker(marker, static_cast<std::uint16_t>(i));
        return;
    }
    if (count >= kMaxHints) return;   // the array is full: the hint is dropped
    if (!active && !inlineSet && job.scratch.hhintCount == 0 && job.scratch.vhintCount == 0) AppendHintPair(job, 0, hm::FirstSet);
    ++count;
    arr[static_cast<std::size_t>(count)] = h;
    d.flags |= horizontal ? sf::HasHHints : sf::HasVHints;
    if (inlineSet && !paste) AddInlineMarker(marker, static_cast<std::uint16_t>(count));
    else if (!active || paste) AppendHintPair(job, marker, static_cast<std::uint16_t>(count));
    ++job.scratch.hintTotal;
    ++job.scratch.progressRefresh;
    if (job.scratch.progressRefresh > 16) {
        SetProgressNumber(job, ProgressControl::HintsCounter, job.scratch.hintTotal);
        job.scratch.progressRefresh = 16;
    }
}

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

void CharOutlineBuilder::AddSubrHints(std::int16_t /*index*/, std::int16_t n) {
    const SubrEntry* e = SubrAt(job_, n);
    if (!e) return;
    if (e->callCount == 0) {   // a walk that reaches this subroutine alone
        AddStoredHints(*this, *e);
        return;
    }
    SeenSubrs seen;
    WalkCalls(job_, n, seen, [&](std::int16_t, SubrEntry& s) { AddStoredHints(*this, s); });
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

void CharOutlineBuilder::AddInlineMarker(std::uint16_t kind, std::uint16_t i) {
    InterpreterState& cs = job_.scratch.cs;
    // The newest set's words are the last ones of the list; a set never holds more pairs
    // than the HintMap.
    if (cs.inlineSets.empty() || cs.inlineSets.back().words + 2 > static_cast<std::size_t>(kHintMapWords)) return;
    cs.inlineWords.push_back(kind);
    cs.inlineWords.push_back(i);
    cs.inlineSets.back().words += 2;
}

void CharOutlineBuilder::OpenInlineSet() {
    if (job_.policy.hints == HintMode::Paste) return;   // one set
    GlyphEntry* entry = Entry();
    if (!entry) return;
    auto& list = entry->hintReplacements;
    AddReplacement(list, HintReplacement{d.pointCount, 3});
    InterpreterState& cs = job_.scratch.cs;
    if (cs.inlineSets.empty()) cs.inlineWords.clear();   // the first set of the run
    cs.inlineSets.push_back(InlineHintSet{list.size() - 1, cs.inlineWords.size(), 0});
    cs.inlineHintSet = true;
}

void CharOutlineBuilder::HintReplace(std::int16_t index, std::int16_t n) {
    SubrEntry* e = SubrAt(job_, n);
    if (!e) return;
    e->flags |= sf::HintSubr;
    if (job_.policy.hints == HintMode::Paste) {
        AddSubrHints(index, n);
        return;
    }
    if (IsEmptySubr3(job_, n)) {
        OpenInlineSet();
        return;
    }
    job_.scratch.cs.inlineHintSet = false;
    GlyphEntry* entry = Entry();
    if (!entry) return;
    job_.scratch.cs.HintSubrActive = true;
    AddReplacement(entry->hintReplacements, HintReplacement{d.pointCount, n});
    if (e->callCount == 0) {   // a walk that reaches this subroutine alone
        AddStoredHints(*this, *e);
    } else {
        SeenSubrs seen;
        WalkCalls(job_, n, seen, [&](std::int16_t m, SubrEntry& s) {
            AddStoredHints(*this, s);
            if (m != n) s.flags |= sf::HintSubr | sf::HintCallee;
        });
    }
    job_.scratch.cs.HintSubrActive = false;
}

namespace {

// Counts the written (not deleted) points of job.scratch.points from 1 on, going on from
// where the last count stopped when the next one reaches as far or further, as the set
// starts of a glyph do.
class LiveCount {
public:
    explicit LiveCount(const ImportJob& job) : points_(job.scratch.points.data()) {}
    // The written points among 1..k; k lies within the list.
    int upTo(std::size_t k) {
        if (k < at_) {
            at_ = 0;
            live_ = 0;
        }
        for (; at_ < k; ++at_) live_ += points_[at_ + 1].type != pt::Deleted;
        return live_;
    }

private:
    const OutlinePoint* points_;
    std::size_t at_ = 0;
    int live_ = 0;
};

// OutputPointNumber with the count of written points kept by `live`.
int OutputNumber(const ImportJob& job, std::uint16_t pointCount, std::uint16_t k, LiveCount& live) {
    if (k == hm::FirstSet) return hm::FirstSet;
    if (k == 0) return 1;
    const std::vector<OutlinePoint>& points = job.scratch.points;
    if (k > pointCount || points.size() <= k) return -1;
    const int c = live.upTo(k);
    if (static_cast<std::size_t>(k) + 1 <= pointCount && static_cast<std::size_t>(k) + 1 < points.size()) {
        const std::uint8_t t = points[static_cast<std::size_t>(k) + 1].type;
        if ((t & 0x43) != 0 && (t & 0x50) != 0x50) return c + 3;
    }
    return c + 1;
}

// The set starts of a glyph's map in job.scratch.points[1..pointCount]: the output point
// number of each, and whether a written point has that number. The written points are
// counted once up to each start, and after it only as far as that number needs.
class SetStarts {
public:
    SetStarts(const ImportJob& job, std::uint16_t pointCount)
        : job_(job), pointCount_(pointCount), points_(job.scratch.points.data()),
          last_(job.scratch.points.empty() ? 0 : std::min<std::size_t>(pointCount, job.scratch.points.size() - 1)),
          live_(job) {}

    struct Start {
        int number;     // OutputPointNumber
        bool applies;   // a written point has that number
    };

    Start at(std::uint16_t k) {
        const int r = OutputNumber(job_, pointCount_, k, live_);
        if (r < 1) return {r, false};
        // The written points up to `from` are `counted`; those after it must make up the rest.
        std::size_t from = 0;
        int counted = 0;
        if (k != hm::FirstSet && k != 0) {
            from = k;
            counted = live_.upTo(k);
        }
        return {r, WrittenAfter(from, r - counted)};
    }

private:
    // At least `need` written points after point `from`, up to the last one.
    bool WrittenAfter(std::size_t from, int need) const {
        if (need <= 0) return true;
        if (static_cast<std::size_t>(need) > last_ - from) return false;
        for (std::size_t i = from + 1; i <= last_; ++i)
            if (points_[i].type != pt::Deleted && --need == 0) return true;
        return false;
    }

    const ImportJob& job_;
    std::uint16_t pointCount_;
    const OutlinePoint* points_;
    std::size_t last_;
    LiveCount live_;
};

}  // namespace

int OutputPointNumber(const ImportJob& job, std::uint16_t pointCount, std::uint16_t k) {
    LiveCount live(job);
    return OutputNumber(job, pointCount, k, live);
}

void ShiftSetStarts(ImportJob& job, int delta) {
    for (int i = 0; i + 1 < job.font.hintMapCount; i += 2) {
        std::uint16_t& k = job.font.hintMap[static_cast<std::size_t>(i) + 1];
        if (job.font.hintMap[static_cast<std::size_t>(i)] == 0 && k != hm::FirstSet && k != 0xFFFF)
            k = static_cast<std::uint16_t>(k + delta);
    }
}

namespace {

// A full map may have lost the end of its last set: that set is left out, so the set
// before it goes on.
void DropCutSet(ImportJob& job) {
    if (job.font.hintMapCount < kHintMapWords) return;
    for (int i = job.font.hintMapCount - 2; i > 0; i -= 2)
        if (job.font.hintMap[static_cast<std::size_t>(i)] == 0 && job.font.hintMap[static_cast<std::size_t>(i) + 1] != hm::FirstSet) {
            job.font.hintMapCount = i;
            return;
        }
}

}  // namespace

void CompleteHintMapPasted(ImportJob& job, std::uint16_t pointCount) {
    // A set that would begin after the last point (a replacement right before endchar)
    // applies to nothing: it is left out with its hints.
    SetStarts starts(job, pointCount);
    int out = 0;
    bool skipping = false;
    for (int i = 0; i + 1 < job.font.hintMapCount; i += 2) {
        const std::uint16_t a = job.font.hintMap[static_cast<std::size_t>(i)];
        std::uint16_t k = job.font.hintMap[static_cast<std::size_t>(i) + 1];
        if (a == 0 && k != hm::FirstSet) {
            const SetStarts::Start r = starts.at(k);
            skipping = !r.applies;
            k = static_cast<std::uint16_t>(r.number);
        } else if (a == 0) {
            skipping = false;
        }
        if (skipping) continue;
        job.font.hintMap[static_cast<std::size_t>(out)] = a;
        job.font.hintMap[static_cast<std::size_t>(out) + 1] = k;
        out += 2;
    }
    job.font.hintMapCount = out;
    DropCutSet(job);
}

void CompleteHintMapKept(ImportJob& job, std::uint16_t pointCount,
                         const std::vector<HintReplacement>& replacements) {
    std::uint32_t previous = 0xFF00;
    int lastNumber = 0;
    int lastSubr = 0;
    int lastInlineWords = -1;   // the last set's words when its stems came inline
    int r = -1;
    bool applies = false;   // a written point has the number r
    SetStarts starts(job, pointCount);
    const int subrsCount = job.reading.SubrsCount;
    auto inRange = [&](int h) { return h >= 3 && h <= subrsCount && SubrAt(job, h); };
    const std::vector<InlineHintSet>& inlineSets = job.scratch.cs.inlineSets;
    std::size_t nextInline = 0;
    for (std::size_t ni = 0; ni < replacements.size(); ++ni) {
        const HintReplacement& node = replacements[ni];
        const std::uint16_t k = node.pointCount;
        const int h = node.subr;
        while (nextInline < inlineSets.size() && inlineSets[nextInline].node < ni) ++nextInline;
        const InlineHintSet* stated =
            nextInline < inlineSets.size() && inlineSets[nextInline].node == ni ? &inlineSets[nextInline] : nullptr;
        if (k != previous) {
            const SetStarts::Start start = starts.at(k);
            r = start.number;
            applies = start.applies;
            if (applies && r != lastNumber) AppendHintPair(job, 0, static_cast<std::uint16_t>(r));
        }
        if (applies) {
            if (r == lastNumber && lastInlineWords >= 0) {
                job.font.hintMapCount = std::max(0, job.font.hintMapCount - lastInlineWords);
            } else if (r == lastNumber && inRange(lastSubr)) {
                const SubrEntry& last = *SubrAt(job, lastSubr);
                int words = 2 * static_cast<int>(last.hhints.size() + last.vhints.size());
                job.font.hintMapCount = std::max(0, job.font.hintMapCount - words);
            }
            if (stated) {
                int added = 0;
                const std::uint16_t* words = job.scratch.cs.inlineWords.data() + stated->first;
                for (std::size_t w = 0; w + 1 < stated->words; w += 2)
                    if (AppendHintPair(job, words[w], words[w + 1])) added += 2;
                lastInlineWords = added;
                lastSubr = h;
                lastNumber = r;
            } else if (inRange(h)) {
                lastInlineWords = -1;
                const SubrEntry& s = *SubrAt(job, h);
                for (const Hint& x : s.hhints) {
                    int i = FindHint(job.scratch.hhints, job.scratch.hhintCount, x);
                    AppendHintPair(job, hm::HHint, static_cast<std::uint16_t>(i ? i : 1));
                }
                for (const Hint& x : s.vhints) {
                    int i = FindHint(job.scratch.vhints, job.scratch.vhintCount, x);
                    AppendHintPair(job, hm::VHint, static_cast<std::uint16_t>(i ? i : 1));
                }
                lastSubr = h;
                lastNumber = r;
            }
        }
        previous = k;
    }
    // Every map opens with the start of the first set, also when the glyph's own stems come
    // after a replacement or it has none. A set from the first point is that first set.
    if (job.font.hintMapCount > 0 && job.font.hintMap[0] == 0 && job.font.hintMap[1] == 1) {
        job.font.hintMap[1] = hm::FirstSet;
    } else if (job.font.hintMapCount > 0 && (job.font.hintMap[0] != 0 || job.font.hintMap[1] != hm::FirstSet)) {
        const int keep = std::min(job.font.hintMapCount, kHintMapWords - 2);
        std::copy_backward(job.font.hintMap.begin(), job.font.hintMap.begin() + keep, job.font.hintMap.begin() + keep + 2);
        job.font.hintMap[0] = 0;
        job.font.hintMap[1] = hm::FirstSet;
        job.font.hintMapCount = keep + 2;
    }
    DropCutSet(job);
}

void CompleteHintMap(ImportJob& job, std::uint16_t pointCount, int slot) {
    if (job.policy.pasteSubrs) {
        CompleteHintMapPasted(job, pointCount);
        return;
    }
    if (!job.font.hasGlyphEntry(slot)) return;
    CompleteHintMapKept(job, pointCount, (*job.font.glyphs)[static_cast<std::size_t>(slot)].hintReplacements);
}

void OutlineBuilder::MarkHintSetStart() { AppendHintPair(job_, 0, d.pointCount); }

}  // namespace wxr
