// The text of a small Type 1 font for the assembler (wxr-t1asm): a cleartext part, a
// Private dictionary with the usual procedures, subroutines and glyphs after .notdef. Each
// part can be changed for a test; the defaults give a standard-encoded font with lenIV 4.
#pragma once

#include <string>
#include <string_view>

#include "support/standard_subrs.h"

namespace wxr::test {

// RD, ND and NP as fonts define them.
inline constexpr const char* kPrivateProcedures =
    "/RD{string currentfile exch readstring pop}executeonly def\n"
    "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n";

struct FontSource {
    std::string name = "WxrTest";        // FontName, also on the first line
    int topSize = 12;                    // the font dictionary's announced size
    std::string fontInfo = "/FullName (WXR Test) readonly def";   // empty: no FontInfo
    int fontInfoSize = 2;
    std::string encoding = "/Encoding StandardEncoding def\n";
    std::string bbox = "{0 -200 1000 900}";
    std::string clearEnd = "currentfile end";
    std::string beforeEexec = "@lenIV 4\n";   // assembler directives (and words) before eexec
    int privateSize = 8;
    std::string procedures = kPrivateProcedures;
    std::string privateEntries = "/password 5839 def\n/MinFeature{16 16}def\n/lenIV 4 def\n";
    int subrCount = 8;                   // what /Subrs announces; negative: no /Subrs line
    std::string subrs;                   // "@subr N" entries
    std::string afterSubrs = "@text\nND\n";
    int glyphCount = 2;                  // what CharStrings announces, .notdef included
    std::string notdef = "0 0 hsbw endchar";
    std::string glyphs;                  // "@glyph name" entries after .notdef (see Glyph)

    // The whole source.
    std::string text() const;
};

// The frame of the many-glyph fonts: no FontInfo, no subroutines (lenIV 4), .notdef 500
// wide, the box {0 0 1000 1000} and the cleartext closed with "currentdict end".
FontSource PlainFrame(std::string name, int glyphCount);

// One "@glyph" entry of the source.
std::string Glyph(std::string_view name, std::string_view code);

}  // namespace wxr::test
