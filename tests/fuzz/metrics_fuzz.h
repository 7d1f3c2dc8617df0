// The AFM, PFM and INF readers as the import driver runs them: the progress window open,
// the AFM name table in place, the input as the companion file.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>

#include "model/font_header.h"
#include "model/import_options.h"
#include "pipeline/import_job.h"
#include "model/text.h"
#include "fuzz_support.h"
#include "ui/progress.h"

namespace wxr::fuzz {

struct MetricsJob {
    ImportOptions options = ImportOptions::Defaults();
    FontHeader header;
    QuietProgress progress;
    CountingMessages messages;
    ImportJob job;
    std::string path;

    MetricsJob(const char* name, const std::uint8_t* data, std::size_t size) {
        job.setup.options = &options;
        job.setup.header = &header;
        job.setup.progress = &progress;
        job.setup.messages = &messages;
        job.tables.afmNames = std::make_unique<NameTable>();  // the one per-job table a reader fills
        OpenProgressWindow(job.setup);
        path = WriteInput(name, data, size);
    }
    ~MetricsJob() {
        // A reader's error text is cut to its capacity; a reader never shows a message.
        WXR_FUZZ_CHECK(CharCount(job.status.ErrorText) <= kErrorTextChars);
        WXR_FUZZ_CHECK(messages.shown == 0);
        CloseProgressWindow(job.setup);
        ::unlink(path.c_str());
    }
};

}  // namespace wxr::fuzz
