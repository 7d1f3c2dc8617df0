// The lines wxr-host prints on stderr: one per font saying what happened, a session's
// progress line on a terminal, and its closing summary.
#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "model/import_options.h"
#include "platform/files.h"
#include "tools/host/filter_process.h"
#include "tools/host/font_look.h"

namespace wxr::host {

// What one exchange file holds, counted from its records (for a filter that does not report).
struct ResultCounts {
    bool read = false;
    long glyphs = 0;
    long kernPairs = 0;
};
ResultCounts CountResult(const std::string& path);

// Where the kern pairs came from: the companion file's name, or why there are none
// ("Kerning=none", "no AFM or PFM file: looked for ..."). from is the filter's report ("afm",
// "pfm", "-"); empty when it gave none, and then the options' choice among the files found.
// names (when given) keeps the listing of the font's directory for the next lookups.
std::string KerningSource(const std::string& font, const ImportOptions& options, const std::string& from,
                          DirectoryNames* names = nullptr);

enum class FontOutcome { Whole, Partial, Failed };

class Summary {
public:
    explicit Summary(std::size_t fonts);

    // A font whose result reached target: "FONT -> TARGET: G glyphs, K kern pairs (SOURCE),
    // L left out".
    // kerning: where the kern pairs come from (KerningSource), empty when not known.
    FontOutcome result(const std::string& font, const std::string& target, const JobAnswer& answer,
                       const std::string& kerning, int maxGlyphs);
    // A font that gave no result: "FONT: CAUSE [CODE "TEXT"]".
    void failure(const std::string& font, const std::string& cause, const JobAnswer* answer);
    // The line that says which font is being imported (a terminal only).
    void progress(std::size_t index, const std::string& font);
    // A session's last line: fonts, results, failures by cause, glyphs, kern pairs, time.
    void close();
    // The progress line is drawn (stderr is a terminal and there is more than one font).
    bool showsProgress() const { return terminal_; }

private:
    void line(const std::string& text);
    void clearProgress();

    std::size_t fonts_;
    std::size_t results_ = 0, partial_ = 0, failures_ = 0;
    long glyphs_ = 0, kernPairs_ = 0;
    std::map<std::string, std::size_t> causes_;
    bool terminal_ = false;
    bool progressShown_ = false;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace wxr::host
