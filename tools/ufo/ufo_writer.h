// Writes the font of an exchange file as a UFO 3 directory: metainfo.plist, fontinfo.plist,
// layercontents.plist, glyphs/ (contents.plist and one .glif per glyph), kerning.plist and
// lib.plist (public.glyphOrder, public.postscriptNames where a name had to change).
#pragma once

#include <string>
#include <vector>

namespace wxr::ufo {

// The UFO is made beside outDir and renamed into place when it is whole, so a failure leaves
// no half UFO; an existing UFO at outDir (a directory with metainfo.plist) is replaced, an
// empty directory too; any other file or directory there is refused. False with a message in
// error; what the UFO could not hold as it was goes to warnings.
bool WriteUfo(const std::string& exchangePath, const std::string& outDir, std::string& error,
              std::vector<std::string>* warnings = nullptr);

}  // namespace wxr::ufo
