// Reads an exchange file into the font as a UFO holds it: names and font-wide values, each
// glyph's outline with its kept subroutines drawn in through their call markers, composites
// kept by reference as components, stems and hint sets tied to the points they start at,
// and the kern pairs by glyph name.
#pragma once

#include <string>
#include <vector>

#include "tools/ufo/ufo_font.h"

namespace wxr::ufo {

// False with a message when the file cannot be read or is not a whole exchange file.
// Things of the file that a UFO cannot hold as they are (a kern pair naming a slot no glyph
// has, a call of a subroutine that is not in the file, a repeated glyph name) are added to
// warnings, one line each.
bool ReadExchangeFont(const std::string& path, Font& font, std::string& error, std::vector<std::string>& warnings);

}  // namespace wxr::ufo
