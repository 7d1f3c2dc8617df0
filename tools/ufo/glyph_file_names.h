// File names of glyphs by the UFO's user-name-to-file-name convention: an upper-case letter
// gets "_" after it, so that "A" (A_.glif) and "a" (a.glif) never collide on a file system
// that ignores case; characters file systems refuse become "_"; names the old systems
// reserve get "_" before them; a name still taken (compared without case) gets a
// fifteen-digit number.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace wxr::ufo {

class GlyphFileNames {
public:
    // The file name for a glyph name (UTF-8), unique among those this object handed out.
    std::string take(std::string_view glyphName);

private:
    std::unordered_set<std::string> taken_;   // lower-cased
};

}  // namespace wxr::ufo
