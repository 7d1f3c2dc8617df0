// Our own help texts in the host library's numbers. Markup: ~B bold, ~N normal,
// ~I italic, ~L large, ~R new line, ~T tab, ~Dn indent.
#include "hostlib/help_texts.h"

#include <algorithm>
#include <iterator>

namespace wxr {

namespace {

struct Entry {
    int id;
    std::string_view text;
};

// Sorted by number.
constexpr Entry kTexts[] = {
    // The details panel of the file dialog.
    {29600, "~BFontName~N ~Rthe name under which the font program defines itself (the /FontName entry)."},
    {29601, "~BWeight~N ~Rthe weight the font names in its FontInfo, such as Regular, Bold or Light."},
    {29602, "~BItalicAngle~N ~Rthe slant of the font in degrees, counter-clockwise from the vertical: "
            "negative for fonts that lean to the right."},
    {29603, "~Bversion~N ~Rthe version text of the font program, from its FontInfo."},
    {29604, "~BUniqueID~N ~Rthe number that identifies the font; blank when the font has none."},
    {29605, "~BBlueFuzz~N ~Rhow many units outside the alignment zones still count as inside them; "
            "blank when the font does not say (the default is 1)."},
    {29606, "~BBlueScale~N ~Rbelow which size in points overshoots are suppressed, as a fraction of a unit."},
    {29607, "~BBlueShift~N ~Rhow far a feature must pass a flat edge to show an overshoot at small sizes."},
    {29608, "~BBlueValues~N ~Rthe alignment zones of the baseline and the tops: one pair of heights per zone."},
    {29609, "~BOtherBlues~N ~Rthe further alignment zones below the baseline, such as descenders."},
    {29610, "~BForceBold~N ~Rthe font asks to be drawn bold at small sizes."},
    {29611, "~BStdHW~N ~Rthe standard width of horizontal stems, then the other common widths (StemSnapH)."},
    {29612, "~BStdVW~N ~Rthe standard width of vertical stems, then the other common widths (StemSnapV)."},
    {29613, "~BFontBBox~N ~Rthe box around every glyph of the font: left, bottom, right and top, in font units."},
    {29614, "~BisFixedPitch~N ~Revery glyph of the font has the same width."},
    {29615, "~BStandard encoding~N ~Rthe font uses the standard encoding instead of its own code table."},
    // The buttons of the import options dialog.
    {29850, "~BSave~N ~Rwrites these choices into the preferences (gxw.ini); later imports start from them. "
            "The dialog stays open."},
    {29851, "~BDefaults~N ~Rsets the built-in choices again. The directory lists stay as they are."},
    // The controls of the import options dialog.
    {29890, "~BPaste subroutines~N ~Rcopies the subroutines into each glyph instead of keeping them "
            "as shared parts of the font."},
    {29891, "~BSkip empty characters~N ~Rleaves out glyphs that have no outline, such as space."},
    {29892, "~BPaste composites~N ~Rturns accented characters made of two glyphs into glyphs of their own.@"},
    {29893, "~RWithout it, they stay references to the base letter and the accent."},
    {29894, "~BDirectories~N ~Rsearch lists are separated by \";\"."},
    {29895, "~BConnections~N ~Rmarks the points where curves join smoothly."},
    {29896, "~BHint replacement~N ~Rwhat happens to hints that change within a glyph:@"},
    {29897, "~R~BRead~N ~Tkeeps them~R~BIgnore~N ~Tuses the first set~R~BPaste~N ~Tcopies them into the "
            "glyph~R~BDrop~N ~Tleaves them out"},
    {29898, "~BKerning~N ~Rwhere the kerning pairs come from: the AFM file, the PFM file, or nowhere."},
    {29899, "~BDirectory lists~N ~Rwhere AFM, INF and PFM files are searched when they do not lie beside "
            "the font; directories separated by \";\"."},
    // Help on the dialog as a whole.
    {30040, "~LType 1 Import~N ~RChoose a font program (PFB or PFA) and press Ok. A right click on any "
            "field tells what it shows."},
};

}  // namespace

std::string_view LoadHostLibraryString(int id) {
    auto it = std::lower_bound(std::begin(kTexts), std::end(kTexts), id,
                               [](const Entry& e, int n) { return e.id < n; });
    return it != std::end(kTexts) && it->id == id ? it->text : std::string_view{};
}

}  // namespace wxr
