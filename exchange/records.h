// The record groups of the exchange file.
#pragma once

namespace wxr {

struct ImportJob;

void WriteHeaderGroups(ImportJob& job);
void BeginGlyphGroup(ImportJob& job);
void EndGlyphGroup(ImportJob& job);
void WriteKernPairs(ImportJob& job);
void WriteTrackKerning(ImportJob& job);
void WriteSubrGroup(ImportJob& job);

}  // namespace wxr
