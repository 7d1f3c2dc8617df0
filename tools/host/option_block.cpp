/*
 * Builds the import options a font is sent with and works out its glyph slots. The options come in
 * layers: defaults, then the profile's preferences, then the option texts in order, so a later
 * setting wins. The flag for MaxGlyphs is kept beside them because Run sizes the slots with
 * SlotsFor only when neither the profile nor an option text gave a number.
 */
#include "tools/host/option_block.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include "app/host_link.h"
#include "app/preferences.h"
#include "model/glyph_table.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace wxr::host {
namespace {

bool IsMaxGlyphsSetting(std::string_view text) {
    constexpr std::string_view kKey = "MaxGlyphs=";
    if (text.size() < kKey.size()) return false;
    for (std::size_t i = 0; i < kKey.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(kKey[i])))
            return false;
    return true;
}

}  // namespace

bool MakeOptionBlock(const std::string& filterProgram, const std::vector<std::string>& optionTexts,
                     OptionBlock& block, std::string& why) {
    block.options = ImportOptions::Defaults();
    // The filter finds its directory from its own executable, links resolved.
    std::unique_ptr<char, decltype(&::free)> real(::realpath(filterProgram.c_str(), nullptr), &::free);
    // When realpath fails, real is null and the path is used as given.
    const Profile profile(Profile::DefaultPath(DirectoryOf(real ? std::string(real.get()) : filterProgram)));
    {
        const Profile::Snapshot once(&profile);
        ReadPreferences(block.options, profile);
        // The profile names MaxGlyphs when its value is one the preferences take.
        int n = 0;
        block.maxGlyphsGiven = ParseMaxGlyphs(profile.ReadString("Type1Import", "MaxGlyphs", "", 40), n, true);
    }
    for (const auto& t : optionTexts) {
        // On false the block is left partly filled, so the caller must not send it.
        if (!ApplyOptionSetting(block.options, t, &why)) return false;
        if (IsMaxGlyphsSetting(t)) block.maxGlyphsGiven = true;
    }
    return true;
}

int SlotsFor(int glyphCount) {
    // The 256 is added before clamping: 1000 glyphs need 1256 slots, while 100 need 356 and are
    // raised to the minimum.
    const long need = static_cast<long>(std::max(glyphCount, 0)) + 256;
    return static_cast<int>(std::clamp<long>(need, kDefaultMaxGlyphs, kMaxGlyphsLimit));
}

}  // namespace wxr::host
