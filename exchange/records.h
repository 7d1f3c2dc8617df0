// The record groups of the exchange file.
#pragma once

#include <cstdint>

namespace wxr {

struct ImportJob;
class ExchangeWriter;
struct KernSources;
struct KernPairsWritten;
enum class KernChoice : std::uint8_t;

void WriteHeaderGroups(ImportJob& job);
void BeginGlyphGroup(ImportJob& job);
void EndGlyphGroup(ImportJob& job);
KernPairsWritten WriteKernPairs(ExchangeWriter& w, const KernSources& kern, KernChoice choice, float fontMatrix0);
void WriteTrackKerning(ExchangeWriter& w, const KernSources& kern);
void WriteSubrGroup(ImportJob& job);

}  // namespace wxr
