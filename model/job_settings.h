// The preferences of gxw.ini the stages follow, as plain values: the program reads them
// once per job, so that no stage reads the profile.
#pragma once

namespace wxr {

struct JobSettings {
    bool Tessellon = true;   // the maker's signature in a font turns PasteSubrs on
    bool seac = true;        // "SEAC": a seac makes an accented glyph
};

}  // namespace wxr
