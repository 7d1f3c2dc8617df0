// Where the job's exchange file is made: a new file in the temporary directory.
#pragma once

namespace wxr {

struct ImportJob;

// Makes the temporary "ZEZ" file, keeps its path as the job's result path, and starts
// the exchange file in it (8437 when it cannot be made or opened).
void CreateExchangeFile(ImportJob& job);

}  // namespace wxr
