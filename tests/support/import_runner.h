// Runs one whole import job in-process, the way the filter runs it for the host, and keeps
// everything a test wants to look at afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/font_header.h"
#include "model/import_options.h"
#include "pipeline/import_job.h"
#include "pipeline/import_pipeline.h"
#include "platform/profile.h"
#include "support/recording_screens.h"
#include "support/temp_dir.h"
#include "tools/dump/exchange_file.h"

namespace wxr::test {

struct ImportRun {
    ImportRun() = default;
    ~ImportRun();                       // removes the exchange file and the job's directory
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    std::int16_t result = -1;           // RunImportJob: 0 a finished file, else the error code or -1
    std::int16_t errorCode = 0;         // job.status.ErrorCode after the job
    std::string exchangePath;           // the finished exchange file; empty when none came
    dump::ExchangeFile file;            // its records (read only when a file came)
    bool fileComplete = false;          // the file read to its end record
    std::string fileError;              // why it was not, if so
    std::vector<std::string> leftovers; // "ZEZ" files left in the job's TMPDIR besides the result
    std::string errorText;              // job.status.ErrorText as the job left it, before the driver cleared it
    std::string message;                // the last message the job showed the user, if any

    // Why the run ended as it did, for failure reports: result, code, text and message.
    std::string why() const;

    // The screens and the job with its options, header and profile, as the job left them.
    RecordingProgress progress;
    RecordingMessages messages;
    ImportOptions options;
    FontHeader header;
    std::unique_ptr<Profile> profile;
    ImportJob job;
    TempDir dir;                        // the job's TMPDIR and profile (gxw.ini, empty)
};

// Runs RunImportJob(job, fontPath) with the default options changed by setOptions (when
// given) and, when given, the profile text in gxw.ini. TMPDIR points into the run's own
// directory while the job runs. A font path must not hold a blank (the job text would take
// the rest as an option block handle).
// prepare (when given) sees the job just before it runs; wrap (when given) wraps its builders.
std::unique_ptr<ImportRun> RunImport(const std::string& fontPath,
                                     const std::function<void(ImportOptions&)>& setOptions = {},
                                     const std::string& profileText = {},
                                     const std::function<void(ImportJob&)>& prepare = {},
                                     const BuilderWrap& wrap = {});

}  // namespace wxr::test
