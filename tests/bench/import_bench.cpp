// Benchmark of whole imports, in-process: every installed urw-base35 and lmodern font per
// iteration. Reports fonts and glyphs per second of wall-clock time (an import also
// stores the start directory in gxw.ini, atomically, with fsync). Not a test: run
// build/wxr_bench by hand (see the README).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/import_driver.h"
#include "app/job.h"
#include "platform/profile.h"
#include "support/fonts.h"
#include "support/recording_screens.h"
#include "support/temp_dir.h"

namespace {

using namespace wxr;

struct Totals {
    long fonts = 0;
    long failed = 0;
    long glyphs = 0;
};

// One import as the filter runs it; the exchange file is removed afterwards.
void ImportOne(const std::string& path, const std::string& profilePath, Totals& t) {
    ImportOptions options = ImportOptions::Defaults();
    FontHeader header;
    Profile profile(profilePath);
    test::RecordingProgress progress;
    test::RecordingMessages messages;
    auto job = std::make_unique<ImportJob>();
    job->options = &options;
    job->header = &header;
    job->profile = &profile;
    job->progress = &progress;
    job->messages = &messages;
    std::int16_t result = RunImportJob(*job, path);
    ++t.fonts;
    if (result != 0) ++t.failed;
    t.glyphs += job->glyphCounter;
    std::string out = job->resultPath();
    if (!out.empty()) std::remove(out.c_str());
}

void RunCorpus(benchmark::State& state, const std::vector<std::string>& fonts, const char* what) {
    if (fonts.empty()) {
        state.SkipWithError((std::string("fonts not installed: ") + what).c_str());
        return;
    }
    test::TempDir dir;
    std::string profilePath = dir.file("gxw.ini");
    test::WriteFile(profilePath, "");
    const char* old = std::getenv("TMPDIR");
    std::string saved = old ? old : "";
    ::setenv("TMPDIR", dir.path().c_str(), 1);
    Totals t;
    for (auto _ : state) {
        for (const auto& f : fonts) ImportOne(f, profilePath, t);
    }
    if (old) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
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

BENCHMARK(BM_ImportSample)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ImportUrwBase35)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportLmodern)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportWholeCorpus)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
