// Composite characters (seac): the pieces of a pasted composite, read back from the open
// exchange file, and the composite stage.
#pragma once

#include <cstdint>

namespace wxr {

struct ImportJob;
class OutlineBuilder;
class JobCharstringSite;
struct CharstringScratch;

// Where the accent goes: the seac operands and the composite's sidebearingX.
struct Placement {
    std::int16_t asb = 0, adx = 0, ady = 0;
    std::int16_t sidebearing = 0;
};

// Reads the written points of glyph slot g into the PointBuffer from point `start` on, turned
// back to charstring orientation (start 1: the base; later: the accent, moved into place).
void CopyComponentPoints(ImportJob& job, OutlineBuilder& builder, int g, int start, const Placement& at);
// Appends the written hints of slot g to the scratch's hint arrays and merges its hint map;
// a is the builder's point count. `accent` selects the accent's placement and map merging.
void CopyComponentHints(ImportJob& job, CharstringScratch& scratch, int g, int a, bool accent, const Placement& at);
// Writes the glyphs that ended in seac, newest first, while the glyph group is open.
// The site gives the glyph builder of a pasted composite its context and its write.
void ProcessComposites(ImportJob& job, JobCharstringSite& site);

}  // namespace wxr
