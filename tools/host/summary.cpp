/*
 * Reports the outcome of each font on stderr and keeps the running totals for a session's closing
 * line. Results and failures each add to the totals and print one line, while close() puts the
 * sums together at the end. On a terminal a progress line without a newline may be standing, so
 * every finished line goes through line(), which erases it first. Counts come from the filter's
 * answer when it reported them, otherwise from walking the records of the exchange file.
 */
#include "tools/host/summary.h"

#include <unistd.h>

#include "app/import_driver.h"
#include "exchange/exchange_reader.h"
#include "exchange/tags.h"

namespace wxr::host {
namespace {

std::string BaseName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Gives "." for a bare name and "/" for a file in the root, so "/a.pfb" does not end up with an
// empty directory.
std::string DirectoryOfFont(const std::string& font) {
    std::size_t slash = font.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : font.substr(0, slash);
}

// A companion found beside the font is named alone; one found along a list by its path.
std::string Shown(const std::string& font, const std::string& found) {
    if (found.empty()) return {};
    const std::size_t slash = found.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : found.substr(0, slash);
    return dir == DirectoryOfFont(font) || (slash == std::string::npos) ? BaseName(found) : found;
}

std::string Plural(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Counts are gathered as the records go by, so a file that breaks off early still returns what was
// seen up to there. Only a walk that stops on the End record sets read, which is how result()
// tells a complete file from a cut one.
ResultCounts CountResult(const std::string& path) {
    ResultCounts c;
    ExchangeReader r(path);
    if (!r.IsOk() || !r.ReadHeader()) return c;
    std::uint16_t t = 0;
    std::uint32_t len = 0;
    while (r.ReadRecordHeader(t, len) && t != tag::End) {
        if (t == tag::GlyphBegin) ++c.glyphs;
        else if (t == tag::KernPair) ++c.kernPairs;
        // The payload must be skipped even for records that are counted, or the next header would
        // be read from the middle of the data.
        if (len > 0 && !r.SkipData(len)) return c;
    }
    c.read = t == tag::End;
    return c;
}

// Says in words where the kerning came from. A from of "afm" or "pfm" picks that file if it is
// found; an empty from leaves the choice to the option flags. When neither kind of file is found,
// the text lists the places searched.
std::string KerningSource(const std::string& font, const ImportOptions& o, const std::string& from,
                          DirectoryNames* names) {
    const bool afm = o.flag(opt::KernAfm), pfm = o.flag(opt::KernPfm);
    if (!afm && !pfm) return "Kerning=none";
    const std::string afmFile = FindCompanionFile(ChangeExtension(font, ".AFM"), o.list(opt::AfmPath), names);
    const std::string pfmFile = FindCompanionFile(ChangeExtension(font, ".PFM"), o.list(opt::PfmPath), names);
    if (from == "afm" && !afmFile.empty()) return Shown(font, afmFile);
    if (from == "pfm" && !pfmFile.empty()) return Shown(font, pfmFile);
    if (from.empty()) {
        // With KernAfm set the AFM file goes first, even if KernPfm is set too; with KernPfm alone
        // the PFM file does. The other kind is named only when the first is not found.
        const std::string& first = afm ? afmFile : pfmFile;
        const std::string& second = afm ? pfmFile : afmFile;
        if (!first.empty()) return Shown(font, first);
        if (!second.empty()) return Shown(font, second);
    } else if (!afmFile.empty() || !pfmFile.empty()) {
        // Found, but the filter could not read it.
        return "none read from " + Shown(font, !afmFile.empty() ? afmFile : pfmFile) +
               (!afmFile.empty() && !pfmFile.empty() ? " or " + Shown(font, pfmFile) : std::string());
    }
    // Where the filter looked: beside the font, then along the directory lists.
    const std::string stem = BaseName(ChangeExtension(font, ""));
    std::string where = "beside the font";
    for (std::size_t list : {opt::AfmPath, opt::PfmPath}) {
        const std::string dirs = o.list(list);
        if (!dirs.empty()) where += std::string(" and in ") + (list == opt::AfmPath ? "AFMPath " : "PFMPath ") + dirs;
    }
    return "no AFM or PFM file: looked for " + stem + ".afm and " + stem + ".pfm " + where;
}

Summary::Summary(std::size_t fonts) : fonts_(fonts), start_(std::chrono::steady_clock::now()) {
    // One font gets no progress line, and neither does output sent to a file or pipe, where the
    // erase sequence would end up as text.
    terminal_ = fonts > 1 && ::isatty(2) == 1;
}

void Summary::clearProgress() {
    if (!progressShown_) return;
    // Returns to the first column and erases to the end of the line, so a shorter text leaves no
    // remains of a longer one.
    std::fputs("\r\033[K", stderr);
    progressShown_ = false;
}

void Summary::line(const std::string& text) {
    clearProgress();
    std::fprintf(stderr, "wxr-host: %s\n", text.c_str());
    std::fflush(stderr);
}

void Summary::progress(std::size_t index, const std::string& font) {
    if (!terminal_) return;
    clearProgress();
    // The index counts from zero, so index 0 of 12 fonts shows as [1/12]. There is no newline,
    // which lets clearProgress() wipe the text in place.
    std::fprintf(stderr, "[%zu/%zu] %s", index + 1, fonts_, font.c_str());
    std::fflush(stderr);
    progressShown_ = true;
}

FontOutcome Summary::result(const std::string& font, const std::string& target, const JobAnswer& answer,
                            const std::string& kerning, int maxGlyphs) {
    ResultCounts c;
    if (answer.reported) {
        c = {true, answer.glyphs, answer.kernPairs};
    } else {
        c = CountResult(target);
    }
    // A result that could not be read back is still counted as a result, with whatever glyphs and
    // pairs were found in it.
    ++results_;
    glyphs_ += c.glyphs;
    kernPairs_ += c.kernPairs;
    std::string text = font + " -> " + target + ": ";
    if (!c.read) text += "(the result could not be read back) ";
    text += Plural(c.glyphs, "glyph", "glyphs") + ", " + Plural(c.kernPairs, "kern pair", "kern pairs") +
            (kerning.empty() ? std::string() : " (" + kerning + ")") + ", ";
    // Without a report there is no number of left-out glyphs to judge by, so the font counts as
    // whole and the line says that the number is unknown.
    if (!answer.reported) {
        text += "glyphs left out not reported by the filter";
        line(text);
        return FontOutcome::Whole;
    }
    text += std::to_string(answer.leftOut) + " left out";
    if (answer.leftOut > 0) text += " (MaxGlyphs=" + std::to_string(maxGlyphs) + " slots are fewer than the font needs)";
    line(text);
    if (answer.leftOut > 0) {
        ++partial_;
        return FontOutcome::Partial;
    }
    return FontOutcome::Whole;
}

void Summary::failure(const std::string& font, const std::string& cause, const JobAnswer* answer) {
    ++failures_;
    // Tallied under the bare cause, before the code and text of the answer are added, so that
    // fonts failing for the same cause share one entry in the closing line.
    ++causes_[cause];
    std::string text = font + ": " + cause;
    if (answer != nullptr && answer->reported && answer->code > 0)
        text += " [" + std::to_string(answer->code) + " \"" + answer->text + "\"]";
    line(text);
}

// Partial results are a subset of the results, not an extra group: 10 results with 1 partial read
// "10 results (1 with glyphs left out)". The seconds run from the construction of the Summary.
void Summary::close() {
    clearProgress();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::string text = "session: " + Plural(static_cast<long>(fonts_), "font", "fonts") + ", " +
                       Plural(static_cast<long>(results_), "result", "results");
    if (partial_ > 0) text += " (" + std::to_string(partial_) + " with glyphs left out)";
    text += ", " + Plural(static_cast<long>(failures_), "failure", "failures");
    if (!causes_.empty()) {
        text += " (";
        bool first = true;
        for (const auto& [cause, n] : causes_) {
            text += (first ? "" : "; ") + std::to_string(n) + " " + cause;
            first = false;
        }
        text += ")";
    }
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    text += ", " + Plural(glyphs_, "glyph", "glyphs") + ", " + Plural(kernPairs_, "kern pair", "kern pairs") + ", " +
            time;
    line(text);
}

}  // namespace wxr::host
