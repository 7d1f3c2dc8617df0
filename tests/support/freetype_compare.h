// One font imported and held glyph for glyph against FreeType's unhinted outline: the
// written points with kept subroutines expanded, and the advance width.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/import_options.h"
#include "support/freetype_oracle.h"

namespace wxr::test {

struct FontComparison {
    std::int16_t result = -1;   // RunImportJob's result: 0 a finished file
    std::string message;        // the job's message when it failed
    long glyphs = 0;            // glyphs compared (FreeType's, without .notdef and seac composites)
    long equal = 0;
    long differing = 0;         // outline or width differs, or the glyph has no records
    long noSlot = 0;            // left out because the font has more glyphs than the slots (MaxGlyphs) hold
    long seac = 0;              // composites, left to the composite comparison
    std::vector<std::string> differences;   // the first few, with both outlines
};

// Imports font with the default options changed by setOptions and compares every glyph.
FontComparison CompareWithFreeType(const std::string& font, const FtFont& ft,
                                   const std::function<void(ImportOptions&)>& setOptions = {});

}  // namespace wxr::test
