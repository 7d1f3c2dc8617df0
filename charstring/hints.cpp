#include "charstring/hints.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <vector>

#include "model/job.h"
#include "charstring/subr_table.h"

namespace wxr {

namespace {

// Counts the written (not deleted) points of a glyph's points from 1 on, going on from
// where the last count stopped when the next one reaches as far or further, as the set
// starts of a glyph do.
class LiveCount {
public:
    explicit LiveCount(const std::vector<OutlinePoint>& points) : points_(points.data()) {}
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
int OutputNumber(const std::vector<OutlinePoint>& points, std::uint16_t pointCount, std::uint16_t k, LiveCount& live) {
    if (k == hm::FirstSet) return hm::FirstSet;
    if (k == 0) return 1;
    if (k > pointCount || points.size() <= k) return -1;
    const int c = live.upTo(k);
    if (static_cast<std::size_t>(k) + 1 <= pointCount && static_cast<std::size_t>(k) + 1 < points.size()) {
        const std::uint8_t t = points[static_cast<std::size_t>(k) + 1].type;
        if ((t & 0x43) != 0 && (t & 0x50) != 0x50) return c + 3;
    }
    return c + 1;
}

// The set starts of a glyph's map in points[1..pointCount]: the output point
// number of each, and whether a written point has that number. The written points are
// counted once up to each start, and after it only as far as that number needs.
class SetStarts {
public:
    SetStarts(const std::vector<OutlinePoint>& points, std::uint16_t pointCount)
        : list_(points), pointCount_(pointCount), points_(points.data()),
          last_(points.empty() ? 0 : std::min<std::size_t>(pointCount, points.size() - 1)), live_(points) {}

    struct Start {
        int number;     // OutputPointNumber
        bool applies;   // a written point has that number
    };

    Start at(std::uint16_t k) {
        const int r = OutputNumber(list_, pointCount_, k, live_);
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

    const std::vector<OutlinePoint>& list_;
    std::uint16_t pointCount_;
    const OutlinePoint* points_;
    std::size_t last_;
    LiveCount live_;
};

}  // namespace

int OutputPointNumber(const std::vector<OutlinePoint>& points, std::uint16_t pointCount, std::uint16_t k) {
    LiveCount live(points);
    return OutputNumber(points, pointCount, k, live);
}

void ShiftSetStarts(std::span<std::uint16_t> words, int delta) {
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        std::uint16_t& k = words[i + 1];
        if (words[i] == 0 && k != hm::FirstSet && k != 0xFFFF) k = static_cast<std::uint16_t>(k + delta);
    }
}

namespace {

// A full map may have lost the end of its last set: that set is left out, so the set
// before it goes on.
void DropCutSet(HintMapWords& map) {
    if (map.count < kHintMapWords) return;
    for (int i = map.count - 2; i > 0; i -= 2)
        if (map.words[static_cast<std::size_t>(i)] == 0 && map.words[static_cast<std::size_t>(i) + 1] != hm::FirstSet) {
            map.count = i;
            return;
        }
}

}  // namespace

void CompleteHintMapPasted(const CharstringContext& ctx, std::uint16_t pointCount, HintMapWords& map) {
    // A set that would begin after the last point (a replacement right before endchar)
    // applies to nothing: it is left out with its hints.
    SetStarts starts(ctx.scratch->points, pointCount);
    int out = 0;
    bool skipping = false;
    for (int i = 0; i + 1 < map.count; i += 2) {
        const std::uint16_t a = map.words[static_cast<std::size_t>(i)];
        std::uint16_t k = map.words[static_cast<std::size_t>(i) + 1];
        if (a == 0 && k != hm::FirstSet) {
            const SetStarts::Start r = starts.at(k);
            skipping = !r.applies;
            k = static_cast<std::uint16_t>(r.number);
        } else if (a == 0) {
            skipping = false;
        }
        if (skipping) continue;
        map.words[static_cast<std::size_t>(out)] = a;
        map.words[static_cast<std::size_t>(out) + 1] = k;
        out += 2;
    }
    map.count = out;
    DropCutSet(map);
}

void CompleteHintMapKept(const CharstringContext& ctx, std::uint16_t pointCount,
                         const std::vector<HintReplacement>& replacements, HintMapWords& map) {
    FontTables& font = *ctx.font;
    const CharstringScratch& scratch = *ctx.scratch;
    std::uint32_t previous = 0xFF00;
    int lastNumber = 0;
    int lastSubr = 0;
    int lastInlineWords = -1;   // the last set's words when its stems came inline
    int r = -1;
    bool applies = false;   // a written point has the number r
    SetStarts starts(scratch.points, pointCount);
    const int subrsCount = ctx.subrsCount;
    auto inRange = [&](int h) { return h >= 3 && h <= subrsCount && SubrAt(font, h); };
    const std::vector<InlineHintSet>& inlineSets = scratch.cs.inlineSets;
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
            if (applies && r != lastNumber) map.append(0, static_cast<std::uint16_t>(r));
        }
        if (applies) {
            if (r == lastNumber && lastInlineWords >= 0) {
                map.count = std::max(0, map.count - lastInlineWords);
            } else if (r == lastNumber && inRange(lastSubr)) {
                const SubrEntry& last = *SubrAt(font, lastSubr);
                int words = 2 * static_cast<int>(last.hhints.size() + last.vhints.size());
                map.count = std::max(0, map.count - words);
            }
            if (stated) {
                int added = 0;
                const std::uint16_t* words = scratch.cs.inlineWords.data() + stated->first;
                for (std::size_t w = 0; w + 1 < stated->words; w += 2)
                    if (map.append(words[w], words[w + 1])) added += 2;
                lastInlineWords = added;
                lastSubr = h;
                lastNumber = r;
            } else if (inRange(h)) {
                lastInlineWords = -1;
                const SubrEntry& s = *SubrAt(font, h);
                for (const Hint& x : s.hhints) {
                    int i = FindHint(scratch.hhints, scratch.hhintCount, x);
                    map.append(hm::HHint, static_cast<std::uint16_t>(i ? i : 1));
                }
                for (const Hint& x : s.vhints) {
                    int i = FindHint(scratch.vhints, scratch.vhintCount, x);
                    map.append(hm::VHint, static_cast<std::uint16_t>(i ? i : 1));
                }
                lastSubr = h;
                lastNumber = r;
            }
        }
        previous = k;
    }
    // Every map opens with the start of the first set, also when the glyph's own stems come
    // after a replacement or it has none. A set from the first point is that first set.
    if (map.count > 0 && map.words[0] == 0 && map.words[1] == 1) {
        map.words[1] = hm::FirstSet;
    } else if (map.count > 0 && (map.words[0] != 0 || map.words[1] != hm::FirstSet)) {
        const int keep = std::min(map.count, kHintMapWords - 2);
        std::copy_backward(map.words.begin(), map.words.begin() + keep, map.words.begin() + keep + 2);
        map.words[0] = 0;
        map.words[1] = hm::FirstSet;
        map.count = keep + 2;
    }
    DropCutSet(map);
}

void CompleteHintMap(const CharstringContext& ctx, std::uint16_t pointCount, int slot, HintMapWords& map) {
    if (ctx.policy->pasteSubrs) {
        CompleteHintMapPasted(ctx, pointCount, map);
        return;
    }
    if (!ctx.font->hasGlyphEntry(slot)) return;
    CompleteHintMapKept(ctx, pointCount, (*ctx.font->glyphs)[static_cast<std::size_t>(slot)].hintReplacements, map);
}

}  // namespace wxr
