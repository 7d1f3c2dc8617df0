// One import job: from the job text to a finished exchange file, or to a message.
#include "app/import_driver.h"

#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

#include "model/job.h"
#include "app/job_tables.h"
#include "app/preferences.h"
#include "exchange/exchange_writer.h"
#include "exchange/records.h"
#include "fontprog/font_dict.h"
#include "metrics/readers.h"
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

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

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
    if (n == static_cast<long>(block.size()) && job.options != nullptr) job.options->bytes = block;
    GlobalFreeShared(h);
}

std::int16_t ReadStrictLevel(const ImportJob& job) {
    if (job.profile == nullptr) return 0;
    std::string v = job.profile->ReadString(kImportSection, kStrictKey, "0", 40);
    std::int16_t level = 0;
    if (!ParseWhole(v, -32768, 32767, level)) return 0;
    return level;
}

void StoreLastDirectory(ImportJob& job, std::string_view fontPath) {
    if (job.profile == nullptr) return;
    std::string value = LastDirectoryFor(fontPath);
    if (!value.empty()) WriteLastDirectory(*job.profile, value);
}

void ClearCompanionErrors(ImportJob& job) {
    job.ErrorCode = 0;
    job.ErrorText.clear();
}

// Cancel, or in strict mode an irregular value in a metrics file, ends the job after a
// companion file; any other failure of a companion file is forgotten.
bool CancelledDuringCompanions(ImportJob& job) {
    const bool strictStop =
        job.StrictLevel > 0 && (job.ErrorCode == err::Complaint || job.ErrorCode == err::BadPfm);
    if (job.ErrorCode == err::Cancelled || strictStop) {
        job.writer.Close();
        return true;
    }
    ClearCompanionErrors(job);
    return false;
}

std::string OptionList(const ImportJob& job, std::size_t field) {
    return job.options != nullptr ? job.options->list(field) : std::string();
}

void PfmStep(ImportJob& job, const std::string& path) {
    SetProgressText(job, ProgressControl::StageLine, LoadString(8309));
    auto record = std::make_unique<PfmMetrics>();
    if (ReadPfm(job, path, *record)) job.Pfm = std::move(record);
}

void AfmStep(ImportJob& job, const std::string& path) {
    SetProgressText(job, ProgressControl::StageLine, LoadString(8304));
    SetProgressText(job, ProgressControl::SubrsLabel, LoadString(8305));
    SetProgressText(job, ProgressControl::HintsLabel, LoadString(8306));
    job.Afm = ReadAfm(job, path);
    SetProgressText(job, ProgressControl::SubrsLabel, LoadString(8307));
    SetProgressText(job, ProgressControl::HintsLabel, LoadString(8308));
    SetProgressText(job, ProgressControl::FontLine, "");
    SetProgressText(job, ProgressControl::CharsCounter, "0");
    SetProgressText(job, ProgressControl::SubrsCounter, "0");
    SetProgressText(job, ProgressControl::HintsCounter, "0");
}

void InfStep(ImportJob& job, const std::string& path) {
    job.HasInf = ReadInf(job, path);
}

// Glyphs past the slots are left out, the rest is delivered: the user is told how many.
void ReportGlyphsLeftOut(ImportJob& job) {
    if (job.glyphsLeftOut <= 0) return;
    const std::string text = std::to_string(job.glyphsLeftOut) + " glyphs left out: the font has more glyphs than the " +
                             std::to_string(job.maxGlyphs) + " glyph slots hold (MaxGlyphs)";
    if (job.options != nullptr && job.options->tokenTrace()) {
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    }
    ShowMessageDialog(job, text);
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

void ImportFont(ImportJob& job, std::string_view path) {
    job.Succeeded = false;
    job.WorkPath = std::string(path);
    job.SourcePath = job.WorkPath;
    job.EncodingName.clear();
    job.stream.DecodingOn = false;   // the companion files are plain text

    CreateExchangeFile(job);
    if (job.ErrorCode > 0) return;

    job.Pfm.reset();
    job.WorkPath = ChangeExtension(job.WorkPath, ".PFM");
    DirectoryNames listing;   // the font's directory is listed once for its three companions
    std::string found = FindCompanionFile(job.WorkPath, OptionList(job, opt::PfmPath), &listing);
    if (!found.empty()) PfmStep(job, found);
    if (CancelledDuringCompanions(job)) return;

    job.Afm.reset();
    job.WorkPath = ChangeExtension(job.WorkPath, ".AFM");
    found = FindCompanionFile(job.WorkPath, OptionList(job, opt::AfmPath), &listing);
    if (!found.empty()) AfmStep(job, found);
    if (CancelledDuringCompanions(job)) return;

    job.HasInf = false;
    job.WorkPath = ChangeExtension(job.WorkPath, ".INF");
    found = FindCompanionFile(job.WorkPath, OptionList(job, opt::InfPath), &listing);
    if (!found.empty()) InfStep(job, found);
    if (CancelledDuringCompanions(job)) return;

    job.stream.DecodingOn = true;
    job.Succeeded = true;
    if (!ReadFontProgram(job, job.SourcePath)) job.Succeeded = false;

    WriteKernPairs(job);
    WriteTrackKerning(job);
    FinishExchangeFile(job);
}

std::int16_t RunImportJob(ImportJob& job, std::string_view jobText) {
    // The preferences are read from the file once per job, however often a stage asks.
    const Profile::Snapshot preferences(job.profile);
    std::string text(jobText.substr(0, 255));
    std::int16_t result = -1;
    job.ErrorCode = 0;
    job.ErrorText.clear();
    job.Succeeded = false;
    // A result path left from an earlier job belongs to the host now: never delete it.
    job.ResultPath.fill(0);

    FlushPendingMessages();

    std::size_t blank = text.find(' ');
    if (blank != std::string::npos) {
        std::string handle = text.substr(blank + 1);
        text.erase(blank);
        TakeOptionBlock(job, handle);
    }

    job.ErrorText.clear();
    job.stream.IsPfa = false;
    if (job.header != nullptr) job.header->clear();
    job.StandardEncodingLoaded = false;

    job.StrictLevel = ReadStrictLevel(job);

    job.WorkPath = text;
    bool reachedTables = false;
    if (!PathExists(text)) {
        job.SetError(err::FileNotFound, "File not found: " + text);
    } else {
        job.ErrorText.clear();
        job.ErrorCode = 0;
        AllocateJobTables(job);
        reachedTables = true;

        OpenProgressWindow(job);
        ImportFont(job, job.WorkPath);
        CloseProgressWindow(job);
        if (job.Succeeded) {
            result = 0;
            StoreLastDirectory(job, text);
            if (job.ErrorCode <= 0) ReportGlyphsLeftOut(job);
        }
    }

    if (job.ErrorCode > 0) {
        result = job.ErrorCode;
        if (job.ErrorCode == err::NotSupported) job.ErrorText = "Not supported format.";
        if (job.ErrorCode != err::Cancelled) {
            std::string message = !job.ErrorText.empty() ? job.ErrorText : std::string(LoadString(job.ErrorCode));
            // A code without a string of its own still tells the user something.
            if (message.empty()) message = "Error " + std::to_string(job.ErrorCode);
            ShowMessageDialog(job, message);
        }
    }

    if (job.ErrorCode > 0 || !job.Succeeded) {
        job.writer.Close();   // closed before it is deleted
        std::string leftover = job.resultPath();
        if (!leftover.empty() && PathExists(leftover)) RemoveTempFile(leftover);
        job.ResultPath.fill(0);
    }

    job.ErrorText.clear();
    job.stream.IsPfa = false;
    if (reachedTables) FreeJobTables(job);
    return result;
}

}  // namespace wxr
