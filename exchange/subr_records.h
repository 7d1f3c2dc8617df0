// The subroutine group of the exchange file.
#pragma once

#include <vector>

#include "model/outline.h"

namespace wxr {

// Marks the smooth joins of a stored subroutine outline (points[0..count-1], y negated as
// stored); deleted points after a join are skipped, those before it are not.
void MarkSubrConnections(std::vector<OutlinePoint>& points, int count);

}  // namespace wxr
