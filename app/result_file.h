// The job's exchange file, its result for the host: made, opened and finished.
#pragma once

namespace wxr {

struct ImportJob;

// Makes the temporary "ZEZ" file, opens job.writer on it, writes the header and records
// 1 and 4; the path becomes the job's ResultPath.
void CreateExchangeFile(ImportJob& job);
// Records 5 and 2, then close.
void FinishExchangeFile(ImportJob& job);

}  // namespace wxr
