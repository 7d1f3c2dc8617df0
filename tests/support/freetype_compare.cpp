/*
 * Imports a font once, then walks FreeType's glyphs and looks up each one's records by name. A
 * glyph ends up as equal, differing or noSlot, or is passed over when FreeType gives no outline or
 * the glyph has nothing to write. A failed import returns before any glyph is counted.
 */
#include "support/freetype_compare.h"

#include "exchange/tags.h"
#include "support/outline_kept_expand.h"
#include "support/exchange_records.h"
#include "support/import_runner.h"

namespace wxr::test {

FontComparison CompareWithFreeType(const std::string& font, const FtFont& ft,
                                   const std::function<void(ImportOptions&)>& setOptions) {
    FontComparison out;
    auto run = RunImport(font, setOptions);
    out.result = run->result;
    if (!run->messages.messages.empty()) out.message = run->messages.messages.front();
    if (run->result != 0) return out;
    if (!run->fileComplete) {
        // The job reported 0, so the result is replaced here: a caller that tests only result
        // would otherwise take an unreadable file for a finished one.
        out.result = -1;
        out.message = "exchange file incomplete: " + run->fileError;
        return out;
    }
    const auto subrs = kept::SubrsOf(run->file);
    const auto glyphs = Glyphs(run->file);
    auto differ = [&](const std::string& text) {
        ++out.differing;
        if (out.differences.size() < 3) out.differences.push_back(text);
    };
    kept::ForEachFreeTypeGlyph(ft, out.seac, [&](const std::string& name, const FtOutline* loaded) {
        if (!loaded) return;
        const FtOutline& o = *loaded;
        const Item* g = GlyphNamed(glyphs, name);
        if (!g) {
            if (o.points.empty() && o.advance == 0) return;   // an empty glyph of width 0 writes nothing
            // With maxGlyphs 600, a missing glyph counts as noSlot only if the font has more than
            // 600 glyphs and at least 560 were written; otherwise it is a difference.
            if (ft.glyphCount() > run->job.outcome.maxGlyphs && glyphs.size() + 40 >= static_cast<std::size_t>(run->job.outcome.maxGlyphs)) {
                ++out.noSlot;
                return;
            }
            ++out.glyphs;
            differ(name + ": no glyph records");
            return;
        }
        ++out.glyphs;
        std::string problem;
        const auto ours = kept::WrittenContours(*g, subrs, problem);
        const auto theirs = kept::FreeTypeContours(o);
        // A width from div may end in .5: FreeType rounds it up, the import to the even neighbour.
        const long w = g->i16(tag::Advance).value_or(-1);
        // A width of 500.5 gives 501 in FreeType and 500 here, which passes, while 501 against 502
        // does not. A missing width reads as -1, which is odd and so cannot pass against 0.
        const bool halfToEven = w + 1 == o.advance && w % 2 == 0;
        if (problem.empty() && ours == theirs && (w == o.advance || halfToEven)) {
            ++out.equal;
        } else {
            differ(name + ": " + problem + " ours " + kept::Show(ours) + " width " + std::to_string(w) + " / FreeType " +
                   kept::Show(theirs) + " width " + std::to_string(o.advance));
        }
    });
    return out;
}

}  // namespace wxr::test
