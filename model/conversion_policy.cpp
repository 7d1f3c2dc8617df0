/*
 * Gathers one font's choices from the job settings and the option block into a policy returned by
 * value; both sources are only read.
 */
#include "model/conversion_policy.h"

namespace wxr {

ConversionPolicy ResolvePolicy(const ImportOptions* options, const JobSettings& settings) {
    ConversionPolicy p;
    p.seac = settings.seac;
    p.pasteMakerFonts = settings.Tessellon;
    // Every field not set above keeps its struct default, so hints stay Read and kerning Unstated.
    if (options == nullptr) {   // a job without an option block pastes nothing
        p.pasteMakerFonts = false;
        return p;
    }
    p.pasteSubrs = options->pasteSubrs();
    p.pasteComposites = options->pasteComposites();
    p.connections = options->connections();
    p.skipEmptyChars = options->skipEmptyChars();
    p.hints = options->hintMode();
    // The first flag set wins: KernPfm together with KernNone gives Pfm.
    p.kerning = options->flag(opt::KernAfm)    ? KernChoice::Afm
                : options->flag(opt::KernPfm)  ? KernChoice::Pfm
                : options->flag(opt::KernNone) ? KernChoice::None
                                               : KernChoice::Unstated;
    return p;
}

}  // namespace wxr
