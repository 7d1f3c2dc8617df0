// The option block wxr-host sends: the preferences the filter would read, then each --option.
#pragma once

#include <string>
#include <vector>

#include "model/import_options.h"

namespace wxr::host {

struct OptionBlock {
    ImportOptions options;
    bool maxGlyphsGiven = false;   // MaxGlyphs came from the profile or an --option
};

// The preferences of the profile the filter would read ($WXR_PROFILE, gxw.ini beside
// filterProgram, ~/.config/wxr/gxw.ini), then optionTexts on top. False with why on a bad
// --option.
bool MakeOptionBlock(const std::string& filterProgram, const std::vector<std::string>& optionTexts,
                     OptionBlock& block, std::string& why);

// The glyph slots a font of glyphCount glyphs needs: every glyph gets one even when each
// of the 256 code slots is taken by a name the font has no glyph for (640 to 32767).
int SlotsFor(int glyphCount);

}  // namespace wxr::host
