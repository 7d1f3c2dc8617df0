/*
 * Counts a file's records by tag in one pass and lays the counts out as labelled lines.
 */
#include "tools/dump/summary.h"

#include <cstdio>

#include "exchange/tags.h"
#include "tools/dump/listing.h"

namespace wxr::dump {

Summary Summarize(const ExchangeFile& file) {
    Summary s;
    for (const Record& r : file.records) {
        // Groups are counted by their begin records alone, so the end records fall through to the
        // default.
        switch (r.tag) {
            case tag::FontName:
                // The first non-empty name wins; without a zero byte the whole payload is taken.
                if (s.fontName.empty()) s.fontName = r.payload.substr(0, r.payload.find('\0'));
                break;
            case tag::GlyphBegin: ++s.glyphs; break;
            case tag::SubrBegin: ++s.subroutines; break;
            case tag::Composite: ++s.composites; break;
            case tag::KernPair: ++s.kernPairs; break;
            case tag::TrackKern: ++s.trackKerns; break;
            case tag::HintMap: ++s.hintMaps; break;
            default: break;
        }
    }
    // Counts the end record and uncounted tags too.
    s.records = file.records.size();
    return s;
}

std::string SummaryText(const std::string& path, const ExchangeFile& file, const Summary& s) {
    std::string out;
    auto line = [&out](const char* label, const std::string& value) {
        char buf[24];
        // Pads labels to 13 columns; the longest, "subroutines", has 11 characters. The value
        // bypasses buf, so a long path is not cut.
        std::snprintf(buf, sizeof buf, "%-13s", label);
        out += buf;
        out += value;
        out += '\n';
    };
    auto n = [](std::size_t v) { return std::to_string(v); };
    line("file", ShownText(path) + " (format " + std::to_string(file.formatVersion) + ", kind " +
                     std::to_string(file.fileKind) + ", " + n(s.records) + " records)");
    line("font", s.fontName.empty() ? "(no FontName record)" : ShownText(s.fontName));
    line("glyphs", n(s.glyphs));
    line("subroutines", n(s.subroutines));
    line("composites", n(s.composites));
    // Track kerns appear only when present: "120 (and 3 track kerns)".
    line("kern pairs", n(s.kernPairs) + (s.trackKerns ? " (and " + n(s.trackKerns) + " track kerns)" : ""));
    line("hint maps", n(s.hintMaps));
    return out;
}

}  // namespace wxr::dump
