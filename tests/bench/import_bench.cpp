// Benchmark of whole imports, in-process: every installed urw-base35 and lmodern font, and
// every installed Type 1 font, per iteration; and fonts and AFM files made with the
// assembler, from 100 to 3,000 glyphs and from 100 to 30,000 kern pairs, to show that the
// cost grows with the glyphs and the pairs and no faster. Reports fonts and glyphs per
// second of CPU time (one core). Not a test: run build/wxr_bench or scripts/bench.sh by hand
// (see the README).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/import_driver.h"
#include "pipeline/import_job.h"
#include "platform/profile.h"
#include "support/font_source.h"
#include "support/fonts.h"
#include "support/recording_screens.h"
#include "support/scoped_env.h"
#include "ui/headless_screen.h"
#include "support/temp_dir.h"

namespace {

using namespace wxr;

struct Totals {
    long fonts = 0;
    long failed = 0;
    long glyphs = 0;
};

// One import as the filter runs it; the exchange file is removed afterwards.
void ImportOne(const std::string& path, const std::string& profilePath, Totals& t, int maxGlyphs = 0,
               bool afmKerning = false) {
    ImportOptions options = ImportOptions::Defaults();
    if (maxGlyphs > 0) options.setMaxGlyphs(maxGlyphs);
    if (afmKerning) options.setKerning(KerningSource::Afm);
    FontHeader header;
    Profile profile(profilePath);
    HeadlessProgressScreen progress;   // the filter's own screen without a display
    test::RecordingMessages messages;
    auto job = std::make_unique<ImportJob>();
    job->setup.options = &options;
    job->setup.header = &header;
    job->setup.profile = &profile;
    job->setup.progress = &progress;
    job->setup.messages = &messages;
    std::int16_t result = RunImportJob(*job, path);
    ++t.fonts;
    if (result != 0) ++t.failed;
    t.glyphs += job->program.glyphCounter;
    std::string out = job->outcome.resultPath();
    if (!out.empty()) std::remove(out.c_str());
}

void RunCorpus(benchmark::State& state, const std::vector<std::string>& fonts, const char* what,
               int maxGlyphs = 0, bool afmKerning = false) {
    if (fonts.empty()) {
        state.SkipWithError((std::string("fonts not installed: ") + what).c_str());
        return;
    }
    test::TempDir dir;
    std::string profilePath = dir.file("gxw.ini");
    test::WriteFile(profilePath, "");
    Totals t;
    {
        test::ScopedEnv tmp("TMPDIR", dir.path().c_str());
        for (auto _ : state) {
            for (const auto& f : fonts) ImportOne(f, profilePath, t, maxGlyphs, afmKerning);
        }
    }
    state.counters["fonts_per_s"] = benchmark::Counter(static_cast<double>(t.fonts), benchmark::Counter::kIsRate);
    state.counters["glyphs_per_s"] = benchmark::Counter(static_cast<double>(t.glyphs), benchmark::Counter::kIsRate);
    state.counters["fonts"] = benchmark::Counter(static_cast<double>(fonts.size()));
    state.counters["failed"] = benchmark::Counter(static_cast<double>(t.failed) / static_cast<double>(state.iterations()));
    if (t.failed > 0) state.SetLabel("some imports failed");
}

void BM_ImportUrwBase35(benchmark::State& state) { RunCorpus(state, test::UrwFonts(), "urw-base35"); }
void BM_ImportLmodern(benchmark::State& state) { RunCorpus(state, test::LmodernFonts(), "lmodern"); }
void BM_ImportWholeCorpus(benchmark::State& state) {
    std::vector<std::string> all = test::UrwFonts();
    auto lm = test::LmodernFonts();
    all.insert(all.end(), lm.begin(), lm.end());
    RunCorpus(state, all, "urw-base35 and lmodern");
}
void BM_ImportSample(benchmark::State& state) { RunCorpus(state, {test::SampleFontPath()}, "sample font"); }

void BM_ImportInstalled(benchmark::State& state) {
    // Every Type 1 font installed under the usual trees, each real file once.
    static const std::vector<std::string> fonts = test::InstalledFilesEndingIn({".pfb", ".pfa", ".t1"});
    RunCorpus(state, fonts, "installed Type 1 fonts");
}

std::string GlyphName(int i) { return "g" + std::to_string(i); }

// A font of n squares (and .notdef), each of its own size, with an empty encoding.
std::string FontSource(int n) {
    test::FontSource f = test::PlainFrame("WxrBench", n + 1);
    f.encoding = "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for readonly def\n";
    f.privateEntries = "/password 5839 def\n/BlueValues [-10 0 500 510] def\n/lenIV 4 def\n";
    std::ostringstream s;
    for (int i = 1; i <= n; ++i)
        s << "@glyph " << GlyphName(i) << "\n" << i % 50 << " 600 hsbw 0 480 hstem 20 60 vstem " << i % 97 << " "
          << i % 89 << " rmoveto 400 0 rlineto 0 " << 300 + i % 101
          << " rlineto -200 100 -200 -100 0 -200 rrcurveto closepath endchar\n";
    f.glyphs = s.str();
    return f.text();
}

// The AFM beside such a font: every glyph, and pairs kern pairs among the first 200 glyphs.
std::string AfmText(int glyphs, int pairs) {
    std::ostringstream s;
    s << "StartFontMetrics 2.0\nFontName WxrBench\nStartCharMetrics " << glyphs << "\n";
    for (int i = 1; i <= glyphs; ++i) s << "C -1 ; WX 600 ; N " << GlyphName(i) << " ; B 0 0 400 400 ;\n";
    s << "EndCharMetrics\nStartKernData\nStartKernPairs " << pairs << "\n";
    const int among = std::min(glyphs, 200);
    for (int p = 0; p < pairs; ++p)
        s << "KPX " << GlyphName(1 + p % among) << " " << GlyphName(1 + (p / among) % among) << " " << -(p % 90) << "\n";
    s << "EndKernPairs\nEndKernData\nEndFontMetrics\n";
    return s.str();
}

// Imports of one generated font of state.range(0) glyphs (MaxGlyphs raised to hold them),
// with an AFM of state.range(1) pairs when that is above 0. Reports the time per glyph and
// per kern pair, which stay flat from the smallest size to the largest when the cost is
// linear.
void RunGenerated(benchmark::State& state, int glyphs, int pairs) {
    test::TempDir dir;
    const std::string font = test::BuildFont(dir, "WxrBench.pfb", FontSource(glyphs));
    if (font.empty()) {
        state.SkipWithError("the font could not be assembled");
        return;
    }
    if (pairs > 0) std::ofstream(dir.file("WxrBench.afm")) << AfmText(glyphs, pairs);
    RunCorpus(state, {font}, "generated font", std::max(glyphs, 640), pairs > 0);
    const double n = static_cast<double>(state.iterations());
    state.counters["us_per_glyph"] =
        benchmark::Counter(n * glyphs / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (pairs > 0)
        state.counters["us_per_pair"] =
            benchmark::Counter(n * pairs / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_ImportGlyphs(benchmark::State& state) { RunGenerated(state, static_cast<int>(state.range(0)), 0); }
void BM_ImportKernPairs(benchmark::State& state) { RunGenerated(state, 200, static_cast<int>(state.range(0))); }

BENCHMARK(BM_ImportSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImportUrwBase35)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportLmodern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportWholeCorpus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportInstalled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportGlyphs)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportKernPairs)->Arg(100)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
