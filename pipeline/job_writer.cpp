// The job's exchange file stream.
#include "pipeline/job_writer.h"

#include <memory>

#include "exchange/exchange_writer.h"
#include "pipeline/import_job.h"

namespace wxr {

ExchangeWriter& JobWriter(ImportJob& job) {
    if (!job.writer) job.writer = std::make_shared<ExchangeWriter>();
    return *job.writer;
}

}  // namespace wxr
