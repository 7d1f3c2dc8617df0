// The import job: the parts one import shares, held by the program and handed to the
// pipeline, which gives each stage only the parts it reads and writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "model/conversion_policy.h"
#include "model/font_program_info.h"
#include "model/job.h"
#include "model/progress_sink.h"
#include "model/status.h"

namespace wxr {

class ExchangeWriter;

// The import job, by lifetime of its parts: the set-up for the whole run, the status and
// outcome and the job's tables for one job, and the font being imported (its policy, what
// its program said, its tables and its exchange file), made anew for each font.
struct ImportJob {
    JobSetup setup;
    Diagnostics status;                    // the first failure and the strict level, cleared at job start
    JobOutcome outcome;
    ConversionPolicy policy;               // the font's choices, resolved by its pipeline (ImportPipeline)
    FontProgramInfo program;               // what the font program's reading found, for the later stages
    JobTables tables;
    FontTables font;
    // The job's exchange file, made on first use by JobWriter (pipeline/job_writer.h).
    std::shared_ptr<ExchangeWriter> writer;

    // Records the failure code and its composed text (cut at 50 characters), unless the
    // job has failed already: the first failure is the job's.
    void SetError(std::int16_t code, std::string_view text = {}) { status.fail(code, text); }
    bool failed() const { return status.failed(); }
    // The stages' view of the progress window.
    Progress progress() const { return {setup.progress, setup.progressOpen, true}; }
};

}  // namespace wxr
