// A small font for the fault tests, written for the assembler: the standard subroutines,
// the subroutines and the glyph A given by the test.
#pragma once

#include <string>

#include "support/font_source.h"
#include "support/standard_subrs.h"

namespace wxr::test {

inline std::string FaultFontSource(const std::string& subrs, const std::string& glyphA, int subrCount = 8) {
    FontSource f;
    f.name = "WxrFault";
    f.fontInfo = "/FullName (WXR Fault) readonly def";
    f.subrCount = subrCount;
    f.subrs = kStandardSubrs + subrs;
    f.glyphs = Glyph("A", glyphA);
    return f.text();
}

}  // namespace wxr::test
