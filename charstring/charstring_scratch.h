// What the charstring stage works in for one font: the running charstring's state, the
// point buffers, the stems and the subroutine offsets. Whoever runs a font's charstrings
// owns one (the pipeline, per font) and hands it to the runs through their context.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "charstring/interpreter_state.h"
#include "model/job.h"
#include "model/outline.h"

namespace wxr {

// Initial capacities in bytes, and what they hold as entries (numbered from 1).
constexpr std::size_t kPointBufferBytes = 4096;
constexpr std::size_t kPointBytes = 5;
constexpr std::size_t kPointBufferEntries = kPointBufferBytes / kPointBytes + 1;
constexpr std::size_t kWorkBufferBytes = 32768;

struct CharstringScratch {
    InterpreterState cs;
    std::vector<OutlinePoint> subrPoints = std::vector<OutlinePoint>(kPointBufferEntries);   // SubrPointBuffer, from 1
    std::vector<OutlinePoint> points = std::vector<OutlinePoint>(kPointBufferEntries);       // PointBuffer, from 1
    // The charstring being run, from position 1: a glyph at 16384, the subroutines pasted
    // into it in front of it.
    std::vector<std::uint8_t> workBuffer = std::vector<std::uint8_t>(kWorkBufferBytes + 1);
    std::array<Hint, kMaxHints + 1> hhints{};        // entries 1..300
    std::array<Hint, kMaxHints + 1> vhints{};
    int hhintCount = 0;
    int vhintCount = 0;
    std::array<std::int16_t, kSubrOffsetEntries + 1> subrOffsetX{};
    std::array<std::int16_t, kSubrOffsetEntries + 1> subrOffsetY{};
    std::uint16_t hintTotal = 0;
    std::uint16_t progressRefresh = 0;               // shared refresh counter of the progress displays
};

}  // namespace wxr
