// One import job: from the job text to a finished exchange file, or to a message.
#include "app/import_driver.h"

#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "exchange/job_file_frame.h"
#include "pipeline/import_job.h"
#include "app/exchange_output.h"
#include "app/job_report.h"
#include "app/job_tables.h"
#include "app/preferences.h"
#include "exchange/exchange_writer.h"
#include "pipeline/job_writer.h"
#include "fontprog/encoding.h"
#include "pipeline/import_pipeline.h"
#include "metrics/readers.h"
#include "metrics/text_reader.h"
#include "platform/files.h"
#include "platform/global_memory.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "resources/strings.h"
#include "ui/progress.h"

namespace wxr {
namespace {

constexpr std::string_view kImportSection = "Type1Import";
constexpr std::string_view kStrictKey = "StrictLevel";

// A whole decimal number of the given range, or nothing.
template <typename T>
bool ParseWhole(std::string_view s, long lo, long hi, T& out) {
    s = Trim(s);
    if (s.empty()) return false;
    long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size() || v < lo || v > hi) return false;
    out = static_cast<T>(v);
    return true;
}

// The host's option block: copied when the handle names a block of the full size,
// then freed. A bad, zero or unknown handle is ignored.
void TakeOptionBlock(ImportJob& job, std::string_view handleText) {
    GlobalHandle h = 0;
    if (!ParseWhole(handleText, 1, 0xFFFF, h)) return;
    std::array<std::uint8_t, opt::BlockSize> block{};
    long n = GlobalReadBlock(h, block.data(), block.size());
    if (n < 0) return;
    if (n == static_cast<long>(block.size()) && job.setup.options != nullptr) job.setup.options->bytes = block;
    GlobalFreeShared(h);
}

std::int16_t ReadStrictLevel(const ImportJob& job) {
    if (job.setup.profile == nullptr) return 0;
    std::string v = job.setup.profile->ReadString(kImportSection, kStrictKey, "0", 40);
    std::int16_t level = 0;
    if (!ParseWhole(v, -32768, 32767, level)) return 0;
    return level;
}

void StoreLastDirectory(ImportJob& job, std::string_view fontPath) {
    if (job.setup.profile == nullptr) return;
    std::string value = LastDirectoryFor(fontPath);
    if (!value.empty()) WriteLastDirectory(*job.setup.profile, value);
}

// Runs read (one companion file's step) with Diagnostics of its own, at the job's strict
// level, and returns them: a companion file's failure is not the job's.
template <typename Read>
Diagnostics ReadCompanion(ImportJob& job, Read read) {
    Diagnostics own;
    own.StrictLevel = job.status.StrictLevel;
    std::swap(job.status, own);
    read();
    std::swap(job.status, own);
    return own;
}

// Cancel, a companion file refused for its size, or in strict mode an irregular value in a
// metrics file, ends the job after a companion file: its failure becomes the job's. Any
// other failure leaves the job going on without the file's data.
bool CompanionEndsJob(ImportJob& job, const Diagnostics& companion) {
    const bool strictStop =
        companion.strict() && (companion.ErrorCode == err::Complaint || companion.ErrorCode == err::BadPfm);
    if (companion.ErrorCode != err::Cancelled && companion.ErrorCode != err::FileTooLarge && !strictStop) return false;
    job.status.fail(companion.ErrorCode, companion.ErrorText);
    JobWriter(job).Close();
    return true;
}

std::string OptionList(const ImportJob& job, std::size_t field) {
    return job.setup.options != nullptr ? job.setup.options->list(field) : std::string();
}

// A companion text file's reader: the job's reading choices and progress window.
TextReader CompanionText(const ImportJob& job) {
    return TextReader(ReadingSettings::From(job.setup.options, job.setup.language), job.progress());
}

void PfmStep(ImportJob& job, const std::string& path) {
    job.progress().setText(ProgressControl::StageLine, LoadString(str::ReadingPfm, job.setup.language));
    auto record = std::make_unique<PfmMetrics>();
    if (ReadPfm(path, job.status, job.setup.language, *record)) job.tables.pfm = std::move(record);
}

void AfmStep(ImportJob& job, const std::string& path) {
    job.progress().setText(ProgressControl::StageLine, LoadString(str::ReadingAfm, job.setup.language));
    job.progress().setText(ProgressControl::SubrsLabel, LoadString(str::KernLabel, job.setup.language));
    job.progress().setText(ProgressControl::HintsLabel, LoadString(str::TrackLabel, job.setup.language));
    if (!job.tables.afmNames) job.tables.afmNames = std::make_unique<NameTable>(NameSlotsFor(job.outcome.maxGlyphs));
    TextReader text = CompanionText(job);
    auto record = std::make_unique<AfmMetrics>();
    if (ReadAfm(text, job.status, path, *job.tables.afmNames, job.outcome.maxGlyphs, *record))
        job.tables.afm = std::move(record);
    job.progress().setText(ProgressControl::SubrsLabel, LoadString(str::SubrsLabel, job.setup.language));
    job.progress().setText(ProgressControl::HintsLabel, LoadString(str::HintsLabel, job.setup.language));
    job.progress().setText(ProgressControl::FontLine, "");
    job.progress().setText(ProgressControl::CharsCounter, "0");
    job.progress().setText(ProgressControl::SubrsCounter, "0");
    job.progress().setText(ProgressControl::HintsCounter, "0");
}

void InfStep(ImportJob& job, const std::string& path) {
    TextReader text = CompanionText(job);
    job.tables.HasInf = ReadInf(text, job.status, path, *job.setup.header);
}

// Glyphs past the slots are left out, the rest is delivered: the user is told how many.
void ReportGlyphsLeftOut(ImportJob& job) {
    if (job.outcome.glyphsLeftOut <= 0) return;
    const Language language = job.setup.language;
    const std::string text = std::to_string(job.outcome.glyphsLeftOut) + std::string(LoadString(str::GlyphsLeftOut, language)) +
                             std::to_string(job.outcome.maxGlyphs) + std::string(LoadString(str::GlyphsLeftOutSlots, language));
    if (job.setup.options != nullptr && job.setup.options->tokenTrace()) {
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    }
    ShowMessageDialog(job.setup, text);
}

}  // namespace

std::string LastDirectoryFor(std::string_view fontPath) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(std::string(fontPath)), ec);
    if (ec) return {};
    std::string dir = p.parent_path().string();
    if (dir.empty() || dir.back() != '/') dir += '/';
    std::string value = dir + "*" + p.extension().string();
    // A cut value would name another directory: one that does not fit is not stored.
    if (value.size() > kLastDirectoryChars) return {};
    return value;
}

void ImportFont(ImportJob& job, std::string_view path, const BuilderWrap& wrap, JobCarry* carry) {
    job.outcome.Succeeded = false;
    job.outcome.WorkPath = std::string(path);
    job.outcome.SourcePath = job.outcome.WorkPath;
    job.program.encodingName.clear();

    CreateExchangeFile(job);
    if (job.status.ErrorCode > 0) return;

    job.tables.pfm.reset();
    job.outcome.WorkPath = ChangeExtension(job.outcome.WorkPath, ".PFM");
    // The font's directory is listed once for its three companions, and once for the fonts
    // of a session that lie in it while it does not change.
    DirectoryNames ownListing;
    DirectoryNames& listing = carry != nullptr ? carry->companions : ownListing;
    RecheckListing(listing);
    std::string found = FindCompanionFile(job.outcome.WorkPath, OptionList(job, opt::PfmPath), &listing);
    if (!found.empty() && CompanionEndsJob(job, ReadCompanion(job, [&] { PfmStep(job, found); }))) return;

    job.tables.afm.reset();
    job.outcome.WorkPath = ChangeExtension(job.outcome.WorkPath, ".AFM");
    found = FindCompanionFile(job.outcome.WorkPath, OptionList(job, opt::AfmPath), &listing);
    if (!found.empty() && CompanionEndsJob(job, ReadCompanion(job, [&] { AfmStep(job, found); }))) return;

    job.tables.HasInf = false;
    job.outcome.WorkPath = ChangeExtension(job.outcome.WorkPath, ".INF");
    found = FindCompanionFile(job.outcome.WorkPath, OptionList(job, opt::InfPath), &listing);
    if (!found.empty() && CompanionEndsJob(job, ReadCompanion(job, [&] { InfStep(job, found); }))) return;

    job.outcome.Succeeded = true;
    ImportPipeline pipeline(job, wrap);
    if (!pipeline.ReadFont(job.outcome.SourcePath)) job.outcome.Succeeded = false;
    pipeline.WriteKerning();
    FinishExchangeFile(JobWriter(job));
}

namespace {

// One job on the font at text; optionHandle (when given) names the option block.
std::int16_t RunImport(ImportJob& job, std::string text, const std::optional<std::string>& optionHandle,
                       const BuilderWrap& wrap, JobCarry* carry) {
    // The preferences are read from the file once per job, however often a stage asks.
    const Profile::Snapshot preferences(job.setup.profile);
    std::int16_t result = -1;
    // A job starts clean: its failure and outcome (a result path left from an earlier job
    // belongs to the host now: it is forgotten, never deleted).
    job.status = {};
    job.outcome = {};

    FlushPendingMessages();

    if (optionHandle) TakeOptionBlock(job, *optionHandle);

    if (job.setup.header != nullptr) job.setup.header->clear();
    job.program.standardEncodingLoaded = false;

    job.status.StrictLevel = ReadStrictLevel(job);
    job.setup.settings = ReadJobSettings(job.setup.profile);

    job.outcome.WorkPath = text;
    bool reachedTables = false;
    if (!PathExists(text)) {
        job.SetError(err::FileNotFound, "File not found: " + text);
    } else {
        AllocateJobTables(job);
        reachedTables = true;

        OpenProgressWindow(job.setup);
        ImportFont(job, job.outcome.WorkPath, wrap, carry);
        CloseProgressWindow(job.setup);
        if (job.outcome.Succeeded) {
            result = 0;
            StoreLastDirectory(job, text);
            if (!job.failed()) {
                // The file is whole from here on: a note after it never costs it.
                job.outcome.resultComplete = true;
                ReportGlyphsLeftOut(job);
            }
        }
    }

    const Diagnostics& status = job.status;
    if (status.failed()) {
        result = status.ErrorCode;
        if (status.ErrorCode != err::Cancelled) {
            ShowMessageDialog(job.setup, JobMessage(status, job.setup.language));
        }
    }

    if (status.failed() || !job.outcome.Succeeded) {
        JobWriter(job).Close();   // closed before it is deleted
        std::string leftover = job.outcome.resultPath();
        if (!leftover.empty() && PathExists(leftover)) RemoveTempFile(leftover);
        job.outcome.ResultPath.fill(0);
    }

    if (reachedTables) FreeJobTables(job);
    return result;
}

}  // namespace

std::int16_t RunImportJob(ImportJob& job, std::string_view jobText, const BuilderWrap& wrap, JobCarry* carry) {
    // The font's path up to the first blank, then the option block's handle.
    std::string text(jobText.substr(0, 255));
    std::optional<std::string> handle;
    std::size_t blank = text.find(' ');
    if (blank != std::string::npos) {
        handle = text.substr(blank + 1);
        text.erase(blank);
    }
    return RunImport(job, std::move(text), handle, wrap, carry);
}

std::int16_t RunImportOfFile(ImportJob& job, std::string_view fontPath, const BuilderWrap& wrap, JobCarry* carry) {
    return RunImport(job, std::string(fontPath), std::nullopt, wrap, carry);
}

}  // namespace wxr
