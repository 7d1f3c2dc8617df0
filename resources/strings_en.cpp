// The English catalogue: an English text under the number of each stored text the filter
// shows (resources/strings.cpp), with the same placeholders (%s) and the same blanks at
// either end, so that a text composed of pieces reads the same way in either language.
//
// Why a table of the same numbers and not a .po file compiled at build time:
// - the stages and the error codes name their texts by these numbers already; one key for
//   both languages, found the way the stored text is found (a binary search of a sorted
//   table), and a test can walk the stored table and this one side by side;
// - the programs are linked statically and install no data: a compiled-in table needs no
//   catalogue file found at run time and no gettext run time or build tool;
// - gettext chooses its catalogue through the C library's locale (an installed locale,
//   LANGUAGE only when the locale is not C), which is not the filter's rule: the first of
//   LANGUAGE, LC_ALL, LC_MESSAGES, LANG decides, and "en..." selects English whether or not
//   that locale is installed (app/language_choice.h).
//
// The words of the file formats (dictionary keys, AFM keywords, charstring command names)
// are the same in every language and are not repeated here (IsFormatWord). A stored text
// that is English already is repeated as it reads in English. Each text fits where its
// stored text fits: within the job's error text (50 characters) when the stored one does,
// else within the message dialog (120) or the question's explanation (255).
#include <algorithm>
#include <iterator>

#include "resources/strings.h"

namespace wxr {
namespace {

// Sorted by number.
constexpr StringEntry kEnglish[] = {
    {4427, "The selected drive is not available. Press Retry to try it again, or Cancel to choose another drive."},
    {8000, "File not found: "},
    {8300, "Reading subroutines..."},
    {8301, "Reading characters..."},
    {8302, "Reading the header..."},
    {8303, "Done"},
    {8304, "Reading the AFM file..."},
    {8305, "Kern"},
    {8306, "Track"},
    {8307, "Subrs"},
    {8308, "Hints"},
    {8309, "Reading the PFM file..."},
    {8310, "Processing composites..."},
    {8311, "Analysing..."},
    {8312, "Writing subroutines..."},
    {8313, "Reading AFM metrics..."},
    {8314, "Reading AFM kerning pairs..."},
    {8315, "Reading AFM track kerning..."},
    {8316, "semicolon missing"},
    {8317, "Parsing Pitch Type"},
    {8318, "Parsing Font Bounding Box"},
    {8319, "Parsing Symbol Metrics"},
    {8320, "Parsing Kern Data"},
    {8321, "Parsing Track Kern"},
    {8322, "Parsing Font Metrics"},
    {8323, "Preparing subroutines..."},
    {8324, " glyphs left out: more than the "},
    {8325, " glyph slots (MaxGlyphs) hold"},
    {8326, "Reading INF..."},
    {8401, "The process was stopped by the user."},
    {8402, "Unexpected end of file."},
    {8403, "File read error."},
    {8404, "Error in the structure of the PFB file."},
    {8412, "Range violation in subr "},
    {8413, "Zero length in subr "},
    {8415, "Numeric value missing."},
    {8416, "CharString dictionary size not defined."},
    {8417, "Operand stack empty."},
    {8418, "Operand stack overflow."},
    {8419, "Flex in a subroutine. Turn on 'Paste All Subrs'."},
    {8420, "Numeric value missing: "},
    {8421, "array missing: "},
    {8422, "Wrong file size."},
    {8426, "Not a PFB file."},
    {8427, "integer expected."},
    {8428, " - dictionary size error."},
    {8429, "string expected: "},
    {8430, "boolean expected: "},
    {8434, "Too many points in symbol ("},
    {8436, "Zero length in symbol"},
    {8437, "File create error: "},
    {8438, "File write error: "},
    {8439, "Bad PFM - skipping."},
    {8441, "Unexpected command ("},
    {8442, "Too many subroutines. Turn on 'Paste All Subrs'."},
    {8444, "Too many points in symbol ("},
    {8445, "Too many points in subr "},
    {8446, "File larger than 64 MiB: "},
    {8888, "invalid expression "},
    {32000, "Open file"},
    {32005, "Drive %s doesn't exist"},
    {32006, "Can't read drive %s"},
    {32007, "Invalid file name. Please correct it"},
    {32008, "Can't open the directory %s"},
};

static_assert(std::is_sorted(std::begin(kEnglish), std::end(kEnglish),
                             [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; }));

}  // namespace

std::span<const StringEntry> EnglishStrings() { return kEnglish; }

}  // namespace wxr
