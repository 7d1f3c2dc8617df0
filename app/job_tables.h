// The per-job tables of the job model: allocated at the start of a job, freed at its end.
#pragma once

#include <cstddef>

namespace wxr {

struct ImportJob;

// Initial capacities.
constexpr std::size_t kPassThroughStart = 4096;
constexpr std::size_t kUgl2psRecords = 741;

// Clears the job's reading state and tables, then allocates the per-job tables and
// buffers and loads the UGL2PS table.
void AllocateJobTables(ImportJob& job);
// Releases everything the job holds (per-job and per-font tables, buffers, metrics).
void FreeJobTables(ImportJob& job);

}  // namespace wxr
