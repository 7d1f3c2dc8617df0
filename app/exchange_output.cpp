#include "app/exchange_output.h"

#include <string>

#include "exchange/job_file_frame.h"
#include "pipeline/import_job.h"
#include "exchange/exchange_writer.h"
#include "pipeline/job_writer.h"
#include "platform/files.h"

namespace wxr {

void CreateExchangeFile(ImportJob& job) {
    job.outcome.ResultPath.fill(0);
    // A unique, empty file made exclusively (mode 0600) whose path fits the result path.
    // The file stays open for the exchange stream: it is not opened a second time.
    int fd = -1;
    std::string path = CreateUniqueTempFile("ZEZ", &fd);
    if (path.empty()) {
        // $TMPDIR was tried first; /tmp is where the last attempt failed.
        job.SetError(err::FileCreate, "File create error: /tmp/ZEZXXXXXX");
        return;
    }
    job.outcome.setResultPath(path);
    StartExchangeFile(JobWriter(job), job.status, path, fd);
}

}  // namespace wxr
