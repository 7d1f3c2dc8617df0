/*
 * Joins the strings and numbers of a FontSource into one assembler source, in the order cleartext,
 * @eexec, Private entries, subroutines, CharStrings and closing operators. The announced counts
 * are written as they stand, not worked out from the entries, so a test that adds glyphs sets
 * glyphCount as well.
 */
#include "support/font_source.h"

namespace wxr::test {

std::string FontSource::text() const {
    std::string s = "@cleartext\n%!PS-AdobeFont-1.0: " + name + " 001.000\n" + std::to_string(topSize) + " dict begin\n";
    if (!fontInfo.empty())
        s += "/FontInfo " + std::to_string(fontInfoSize) + " dict dup begin " + fontInfo + " end readonly def\n";
    s += "/FontName /" + name + " def\n/PaintType 0 def\n/FontType 1 def\n"
         "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n";
    s += encoding + "/FontBBox " + bbox + " readonly def\n" + clearEnd + "\n";
    s += beforeEexec + "@eexec\ndup /Private " + std::to_string(privateSize) + " dict dup begin\n";
    s += procedures + privateEntries;
    // Zero still writes "/Subrs 0 array", as in PlainFrame; a negative count drops only this line,
    // not subrs or afterSubrs.
    if (subrCount >= 0) s += "/Subrs " + std::to_string(subrCount) + " array\n";
    s += subrs + afterSubrs;
    s += "2 index /CharStrings " + std::to_string(glyphCount) + " dict dup begin\n";
    s += "@glyph .notdef\n" + notdef + "\n" + glyphs;
    s += "@text\nend\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\n"
         "mark currentfile closefile\n";
    return s;
}

FontSource PlainFrame(std::string name, int glyphCount) {
    FontSource f;
    f.name = std::move(name);
    f.topSize = 11;
    f.fontInfo.clear();
    f.bbox = "{0 0 1000 1000}";
    f.clearEnd = "currentdict end";
    f.beforeEexec.clear();
    f.privateEntries = "/password 5839 def\n/lenIV 4 def\n";
    f.subrCount = 0;
    f.afterSubrs = "ND\n";
    // The count goes in unchanged, so .notdef has to be in it: three Glyph entries need 4.
    f.glyphCount = glyphCount;
    f.notdef = "0 500 hsbw endchar";
    return f;
}

std::string Glyph(std::string_view name, std::string_view code) {
    return "@glyph " + std::string(name) + "\n" + std::string(code) + "\n";
}

}  // namespace wxr::test
