// The companion metrics files.
#pragma once

#include <memory>
#include <string_view>

#include "model/metrics_data.h"

namespace wxr {

// Reads companion metrics for one job: AFM data comes back owned by the caller, PFM data goes into
// the caller's record, INF returns just a bool.
struct ImportJob;

std::unique_ptr<AfmMetrics> ReadAfm(ImportJob& job, std::string_view path);
bool ReadPfm(ImportJob& job, std::string_view path, PfmMetrics& record);
bool ReadInf(ImportJob& job, std::string_view path);

}  // namespace wxr
