// The choices one font is converted with: resolved from the option block and the job's
// settings when the font's pipeline starts, and read by the stages. The host's option block
// is never written; only the pipeline changes a choice, and only pasteSubrs (turned on for
// a font with the maker's signature, or with a subroutine that cannot stand alone).
#pragma once

#include <cstdint>

#include "model/import_options.h"
#include "model/job_settings.h"

namespace wxr {

// The kerning pairs' source as the block states it: afm before pfm; None when only "none"
// is set; Unstated when no kerning byte is set (the pair group is written empty).
enum class KernChoice : std::uint8_t { Afm, Pfm, None, Unstated };

struct ConversionPolicy {
    bool pasteSubrs = false;        // subroutines pasted into the glyphs, not kept
    bool pasteComposites = false;   // a seac's parts pasted into its glyph
    bool connections = false;       // connection marks on the outlines' points
    bool skipEmptyChars = false;    // a glyph without points gets no slot (but the space)
    HintMode hints = HintMode::Read;
    KernChoice kerning = KernChoice::Unstated;
    bool seac = true;               // a seac makes an accented glyph (setting "SEAC")
    bool pasteMakerFonts = true;    // the maker's signature turns pasteSubrs on (setting Tessellon)
};

// The policy of options (none: the defaults above) and settings.
ConversionPolicy ResolvePolicy(const ImportOptions* options, const JobSettings& settings);

}  // namespace wxr
