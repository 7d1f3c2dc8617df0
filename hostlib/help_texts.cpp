// Our own help texts in the host library's numbers. Markup: ~B bold, ~N normal,
// ~I italic, ~L large, ~R new line, ~T tab, ~Dn indent.
#include "hostlib/help_texts.h"

#include <algorithm>
#include <iterator>

namespace wxr {

namespace {

// One numbered text. The table is built at compile time from string literals, so no start-up order
// matters and the views stay valid for the whole run. Adjacent literals in an entry join into a
// single text.
struct Entry {
    // The search key. Numbers may have gaps (29615 is followed by 29850) but must rise from entry
    // to entry; of two equal numbers only the first would be found.
    int id;
    // Stored with its markup and any closing "@" intact. 29892 ends in "@", so its text goes on in
    // 29893, which must keep the very next number.
    std::string_view text;
};

// Sorted by number.
constexpr Entry kTexts[] = {
    // The details panel of the file dialog.
    {29600, "~BFontName ~R~Nthe name under which the font program defines itself (the /FontName entry)."},
    {29601, "~BWeight ~R~Nthe weight the font names in its FontInfo, such as Regular, Bold or Light."},
    {29602, "~BItalicAngle ~R~Nthe slant of the font in degrees, counter-clockwise from the vertical: "
            "negative for fonts that lean to the right."},
    {29603, "~Bversion ~R~Nthe version text of the font program, from its FontInfo."},
    {29604, "~BUniqueID ~R~Nthe number that identifies the font; blank when the font has none."},
    {29605, "~BBlueFuzz ~R~Nhow many units outside the alignment zones still count as inside them; "
            "blank when the font does not say (the default is 1)."},
    {29606, "~BBlueScale ~R~Nbelow which size in points overshoots are suppressed, as a fraction of a unit."},
    {29607, "~BBlueShift ~R~Nhow far a feature must pass a flat edge to show an overshoot at small sizes."},
    {29608, "~BBlueValues ~R~Nthe alignment zones of the baseline and the tops: one pair of heights per zone."},
    {29609, "~BOtherBlues ~R~Nthe further alignment zones below the baseline, such as descenders."},
    {29610, "~BForceBold ~R~Nthe font asks to be drawn bold at small sizes."},
    {29611, "~BStdHW ~R~Nthe standard width of horizontal stems, then the other common widths (StemSnapH)."},
    {29612, "~BStdVW ~R~Nthe standard width of vertical stems, then the other common widths (StemSnapV)."},
    {29613, "~BFontBBox ~R~Nthe box around every glyph of the font: left, bottom, right and top, in font units."},
    {29614, "~BisFixedPitch ~R~Nevery glyph of the font has the same width."},
    {29615, "~BStandard encoding ~R~Nthe font uses the standard encoding instead of its own code table."},
    // The buttons of the import options dialog.
    {29850, "~BSave ~R~Nwrites these choices into the preferences (gxw.ini); later imports start from them. "
            "The dialog stays open."},
    {29851, "~BDefaults ~R~Nsets the built-in choices again. The directory lists stay as they are."},
    // The controls of the import options dialog.
    {29890, "~BPaste subroutines ~R~Ncopies the subroutines into each glyph instead of keeping them "
            "as shared parts of the font."},
    {29891, "~BSkip empty characters ~R~Nleaves out glyphs that have no outline, such as space."},
    {29892, "~BPaste composites ~R~Nturns accented characters made of two glyphs into glyphs of their own.@"},
    {29893, " ~RWithout it, they stay references to the base letter and the accent."},
    {29894, "~BDirectories ~R~Nsearch lists are separated by \";\"."},
    {29895, "~BConnections ~R~Nmarks the points where curves join smoothly."},
    {29896, "~BHint replacement ~R~Nwhat happens to hints that change within a glyph:@"},
    {29897, " ~R~BRead ~T~Nkeeps them ~R~BIgnore ~T~Nuses the first set ~R~BPaste ~T~Ncopies them into the glyph "
            "~R~BDrop ~T~Nleaves them out"},
    {29898, "~BKerning ~R~Nwhere the kerning pairs come from: the AFM file, the PFM file, or nowhere."},
    {29899, "~BDirectory lists ~R~Nwhere AFM, INF and PFM files are searched when they do not lie beside "
            "the font; directories separated by \";\"."},
    // Help on the dialog as a whole.
    {30040, "~LType 1 Import ~R~NChoose a font program (PFB or PFA) and press Ok. A right click on any "
            "field tells what it shows."},
};

}  // namespace

// Finds the text by binary search and returns a view into the static table, so nothing is copied
// or released. Texts are not joined here: a caller that gets a closing "@" has to ask for id + 1
// itself.
std::string_view LoadHostLibraryString(int id) {
    // Gives the first entry whose number is not below id: 29892 lands on its own entry, 29700 on
    // 29850. This relies on the table's order; an entry put in the wrong place could be missed
    // without any error.
    auto it = std::lower_bound(std::begin(kTexts), std::end(kTexts), id,
                               [](const Entry& e, int n) { return e.id < n; });
    // The end test comes first because the end iterator must not be dereferenced: 30041 lies past
    // the last entry, 30040. The number is then compared, as a gap gives the next higher entry:
    // 29700 reaches 29850, differs, and yields the empty view.
    return it != std::end(kTexts) && it->id == id ? it->text : std::string_view{};
}

}  // namespace wxr
