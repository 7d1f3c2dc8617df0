// A small font for the fault tests, written for the assembler: the standard subroutines,
// the subroutines and the glyph A given by the test.
#pragma once

#include <string>

#include "support/standard_subrs.h"

namespace wxr::test {

inline std::string FaultFontSource(const std::string& subrs, const std::string& glyphA, int subrCount = 8) {
    return "@cleartext\n"
           "%!PS-AdobeFont-1.0: WxrFault 001.000\n"
           "12 dict begin\n"
           "/FontInfo 2 dict dup begin /FullName (WXR Fault) readonly def end readonly def\n"
           "/FontName /WxrFault def\n/PaintType 0 def\n/FontType 1 def\n"
           "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
           "/Encoding StandardEncoding def\n/FontBBox {0 -200 1000 900} readonly def\n"
           "currentfile end\n"
           "@lenIV 4\n@eexec\n"
           "dup /Private 8 dict dup begin\n"
           "/RD{string currentfile exch readstring pop}executeonly def\n"
           "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n"
           "/password 5839 def\n/MinFeature{16 16}def\n/lenIV 4 def\n"
           "/Subrs " + std::to_string(subrCount) + " array\n"
           + kStandardSubrs +
           subrs +
           "@text\nND\n2 index /CharStrings 2 dict dup begin\n"
           "@glyph .notdef\n0 0 hsbw endchar\n"
           "@glyph A\n" + glyphA + "\n"
           "@text\nend\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\n"
           "mark currentfile closefile\n";
}

}  // namespace wxr::test
