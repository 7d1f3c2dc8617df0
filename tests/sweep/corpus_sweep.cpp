// The corpus sweep: every Type 1 font installed under the given folders (by default
// /usr/share/fonts, /usr/share/texmf and /usr/share/texlive) imported with subroutines kept
// and pasted, every glyph held against FreeType. One line per font where something differs,
// then the totals. Exit status 1 when any font differs or gives no result that FreeType reads.
// Not a test: scripts/sweep.sh builds and runs it (see the README).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "model/glyph_table.h"
#include "model/import_options.h"
#include "support/freetype_compare.h"
#include "support/fonts.h"
#include "support/freetype_oracle.h"

namespace fs = std::filesystem;
using namespace wxr;

namespace {

struct ModeTotals {
    long glyphs = 0, equal = 0, differing = 0, noResult = 0, noSlot = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> roots(argv + 1, argv + argc);
    if (roots.empty()) roots = {"/usr/share/fonts", "/usr/share/texmf", "/usr/share/texlive"};
    const std::vector<std::string> fonts = test::InstalledType1Fonts(roots);

    long ftRefused = 0, fontsDiffering = 0, noResultFreeTypeReads = 0;
    ModeTotals totals[2];
    const char* modeName[2] = {"kept", "pasted"};
    for (const std::string& font : fonts) {
        std::string ftError;
        auto ft = test::FtFont::Open(font, &ftError);
        if (!ft) {
            ++ftRefused;
            std::printf("%s: FreeType cannot read it (%s)\n", font.c_str(), ftError.c_str());
            continue;
        }
        std::string line;
        for (int m = 0; m < 2; ++m) {
            const bool paste = m == 1;
            // Slots for every glyph, so that no glyph is left out of the comparison.
            test::FontComparison c = test::CompareWithFreeType(font, *ft, [&](ImportOptions& o) {
                o.set(opt::PasteSubrs, paste);
                o.setMaxGlyphs(kMaxGlyphsLimit);
            });
            ModeTotals& t = totals[m];
            t.noSlot += c.noSlot;
            if (c.result != 0) {
                ++t.noResult;
                ++noResultFreeTypeReads;
                line += std::string(" ") + modeName[m] + ": no result (" + std::to_string(c.result) + " " + c.message + ");";
                continue;
            }
            t.glyphs += c.glyphs;
            t.equal += c.equal;
            t.differing += c.differing;
            if (c.differing > 0) {
                line += std::string(" ") + modeName[m] + ": " + std::to_string(c.differing) + " of " +
                        std::to_string(c.glyphs) + " glyphs differ, first " + c.differences.front() + ";";
            }
        }
        if (!line.empty()) {
            ++fontsDiffering;
            std::printf("%s:%s\n", font.c_str(), line.c_str());
        }
        std::fflush(stdout);
    }
    std::printf("fonts %zu (FreeType reads %ld), fonts with a difference %ld\n", fonts.size(),
                static_cast<long>(fonts.size()) - ftRefused, fontsDiffering);
    for (int m = 0; m < 2; ++m) {
        const ModeTotals& t = totals[m];
        std::printf("%-6s glyphs %ld, equal %ld, differing %ld, no result %ld (fonts), left out beyond the glyph slots %ld\n",
                    modeName[m], t.glyphs, t.equal, t.differing, t.noResult, t.noSlot);
    }
    return fontsDiffering > 0 || noResultFreeTypeReads > 0 ? 1 : 0;
}
