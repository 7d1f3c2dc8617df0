// The companion readers called on a test's job the way the import driver calls them: a text
// reader with the job's reading choices and progress window, the job's Diagnostics, its AFM
// name table (made when the test made none) and its glyph slots; and the kerning groups
// written from the job's tables into its exchange file.
#pragma once

#include <memory>
#include <string_view>

#include "exchange/exchange_writer.h"
#include "pipeline/job_writer.h"
#include "exchange/records.h"
#include "fontprog/encoding.h"
#include "metrics/readers.h"
#include "metrics/text_reader.h"
#include "pipeline/import_job.h"
#include "pipeline/record_sources.h"

namespace wxr::test {

inline TextReader CompanionText(const ImportJob& job) {
    return TextReader(ReadingSettings::From(job.setup.options, job.setup.language), job.progress());
}

// The AFM data, or nullptr when the reader gives none.
inline std::unique_ptr<AfmMetrics> ReadAfm(ImportJob& job, std::string_view path) {
    if (!job.tables.afmNames) job.tables.afmNames = std::make_unique<NameTable>(NameSlotsFor(job.outcome.maxGlyphs));
    TextReader text = CompanionText(job);
    auto record = std::make_unique<AfmMetrics>();
    if (!wxr::ReadAfm(text, job.status, path, *job.tables.afmNames, job.outcome.maxGlyphs, *record)) return nullptr;
    return record;
}

inline bool ReadPfm(ImportJob& job, std::string_view path, PfmMetrics& record) {
    return wxr::ReadPfm(path, job.status, job.setup.language, record);
}

inline bool ReadInf(ImportJob& job, std::string_view path) {
    TextReader text = CompanionText(job);
    return wxr::ReadInf(text, job.status, path, *job.setup.header);
}

// Both kerning groups, and the pairs' count and source in the job's outcome.
inline void WriteKerning(ImportJob& job) { WriteJobKerning(job); }

}  // namespace wxr::test
