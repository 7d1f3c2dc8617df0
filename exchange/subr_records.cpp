// The subroutine group: one record set per kept subroutine, in increasing output number.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "exchange/exchange_writer.h"
#include "model/le_bytes.h"
#include "exchange/records.h"
#include "exchange/subr_records.h"
#include "exchange/tags.h"
#include "resources/strings.h"
#include "model/progress_sink.h"

namespace wxr {

namespace {

// For each output number 1..outputCount, the first subroutine from 1 to the last one that
// can be called that has it, or null.
std::vector<SubrEntry*> SubrsByOutput(const SubrGroupSources& g) {
    std::vector<SubrEntry*> first(static_cast<std::size_t>(g.outputCount) + 1, nullptr);
    std::vector<SubrEntry>& subrs = *g.table;
    const int last = std::min<int>(g.lastSubr, static_cast<int>(subrs.size()) - 1);
    for (int s = 1; s <= last; ++s) {
        const int k = subrs[static_cast<std::size_t>(s)].outputNumber;
        if (k >= 1 && k <= g.outputCount && first[static_cast<std::size_t>(k)] == nullptr)
            first[static_cast<std::size_t>(k)] = &subrs[static_cast<std::size_t>(s)];
    }
    return first;
}

void WriteSubrRecords(ExchangeWriter& w, const SubrEntry& e) {
    if (e.pointCount == 0) return;
    w.WriteRecordHeader(tag::SubrBegin, 0);
    w.WriteWordRecord(tag::SubrNumber, e.outputNumber);
    w.WriteWordRecord(tag::SubrDx, static_cast<std::uint16_t>(e.dx));
    w.WriteWordRecord(tag::SubrDy, static_cast<std::uint16_t>(e.dy));
    LeBytes box;
    box.i16(e.xmin);
    box.i16(e.ymin);
    box.i16(e.xmax);
    box.i16(e.ymax);
    w.WriteRecord(tag::SubrBox, box.data(), static_cast<std::uint16_t>(box.size()));
    LeBytes pts;
    const std::size_t n = std::min<std::size_t>(e.pointCount, e.points.size());
    std::uint8_t* const start = pts.append(n * 5);
    std::uint8_t* at = start;
    for (std::size_t i = 0; i < n; ++i)
        if (e.points[i].type != pt::Deleted) at = StorePoint(at, e.points[i]);
    // At most 12000 stored points: the record stays below its 65520-byte limit.
    const auto size = static_cast<std::size_t>(at - start);
    w.WriteRecordHeader(tag::Points, static_cast<std::uint32_t>(size));
    w.WriteData(start, static_cast<std::uint16_t>(size));
    w.WriteRecordHeader(tag::SubrEnd, 0);
}

}  // namespace

void MarkSubrConnections(std::vector<OutlinePoint>& p, int count) {
    count = std::min(count, static_cast<int>(p.size()));
    OutlinePoint* const q = p.data();
    // P(k) is q[k - 1]; a point past the end has a type that is neither a line nor a curve end.
    auto type = [&](int k) -> std::uint8_t { return k >= 1 && k <= count ? q[k - 1].type : 0xFF; };
    auto X = [&](int k) { return static_cast<std::int64_t>(q[k - 1].x); };
    auto Y = [&](int k) { return static_cast<std::int64_t>(q[k - 1].y); };
    auto set = [&](int k, std::uint8_t bit) { q[k - 1].type = static_cast<std::uint8_t>(q[k - 1].type | bit); };
    for (int j = 2; j <= count - 1; ++j) {
        // Every join ends a curve or a line; passing the other points cannot miss the end of
        // the walk, which a later point meets all the same. P(j - 1) .. P(count) lie within
        // the points: their types are read directly.
        const std::uint8_t tj = q[j - 1].type;
        if (tj != pt::CurveEnd && tj != pt::Line) continue;
        int n = j + 1;
        while (n <= count && q[n - 1].type == pt::Deleted) ++n;
        if (n > count) return;
        // 64-bit products: the same result as 32-bit ones wherever those do not overflow.
        const std::int64_t cross = std::llabs((Y(n) - Y(j)) * (X(j) - X(j - 1)) - (Y(j) - Y(j - 1)) * (X(n) - X(j)));
        // Every mark needs a smooth join.
        if (cross >= 40) continue;
        if (j >= 3 && j <= count - 3 && tj == pt::CurveEnd && type(n + 2) == pt::CurveEnd) {
            const bool axis = (X(j - 1) == X(j) && X(j) == X(n)) || (Y(j - 1) == Y(j) && Y(j) == Y(n));
            const std::uint8_t bit = axis ? pt::SmoothAxis : pt::Smooth;
            set(j, bit);
            set(j - 1, bit);
            set(j - 2, bit);
        }
        if (j <= count - 3 && tj == pt::Line && type(n + 2) == pt::CurveEnd) set(j, pt::Smooth);
        const int prev = q[j - 2].type & 0xF0;
        if (j >= 4 && (prev == 0 || prev == 16 || prev == 64) && q[j - 1].type == pt::CurveEnd && q[n - 1].type == pt::Line) {
            set(j, pt::Smooth);
            set(j - 1, pt::Smooth);
            set(j - 2, pt::Smooth);
        }
    }
}

void WriteSubrGroup(ExchangeWriter& w, const SubrGroupSources& g) {
    if (g.outputCount == 0 || !g.table) return;
    const std::vector<SubrEntry*> byOutput = SubrsByOutput(g);
    if (g.connections) {
        for (int k = 1; k <= g.outputCount; ++k) {
            SubrEntry* e = byOutput[static_cast<std::size_t>(k)];
            if (e && (e->flags & sf::Draws) && e->pointCount > 0)
                MarkSubrConnections(e->points, static_cast<int>(e->pointCount));
        }
    }
    g.progress.setText(ProgressControl::StageLine, LoadString(str::WritingSubrs, g.language));
    g.progress.setText(ProgressControl::SubrsCounter, "  0");
    if (g.paste) return;
    w.WriteRecordHeader(tag::GroupBegin(tag::SubrGroup), 0);
    for (int k = 1; k <= g.outputCount; ++k) {
        SubrEntry* e = byOutput[static_cast<std::size_t>(k)];
        if (!e || !(e->flags & sf::Draws)) continue;
        WriteSubrRecords(w, *e);
        g.progress.setNumber(ProgressControl::SubrsCounter, k);
    }
    w.WriteRecordHeader(tag::GroupEnd(tag::SubrGroup), 0);
}

}  // namespace wxr
