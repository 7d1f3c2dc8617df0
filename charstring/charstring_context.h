// What a charstring run reads and reports to besides its builder: the font's subroutines
// and their calls, its lenIV, its conversion choices, the failures, the progress window.
// Whoever runs charstrings (the pipeline, a test) fills one per font and keeps it current
// while the font program is read; the run and the builders read it, none of them owns it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "charstring/charstring_scratch.h"
#include "model/conversion_policy.h"
#include "model/language.h"
#include "model/progress_sink.h"
#include "model/status.h"

namespace wxr {

struct CharstringContext {
    FontTables* font = nullptr;                // SubrTable, SubrCallList, GlyphTable, HintMap
    CharstringScratch* scratch = nullptr;      // the running charstring's state and buffers
    const ConversionPolicy* policy = nullptr;
    Diagnostics* status = nullptr;
    Progress progress;                         // the stage line, the hints counter, Cancel
    std::int32_t subrsCount = 0;               // the Subrs array's declared size
    std::int16_t lenIV = 4;
    bool standardEncodingLoaded = false;       // a seac can name its components
    Language language = Language::Stored;      // of the messages

    bool failed() const { return status->failed(); }
    // The bytes in front of a charstring's first token.
    std::size_t skip() const { return lenIV > 0 ? static_cast<std::size_t>(lenIV) : 0; }
    void fail(std::int16_t code, std::string_view text = {}) const { status->fail(code, text); }
    // True when the run must stop: a failure is recorded, or Cancel was pressed (recorded).
    bool poll() const { return progress.poll(*status); }
};

}  // namespace wxr
