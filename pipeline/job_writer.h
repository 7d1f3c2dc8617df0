// The job's exchange file stream.
#pragma once

namespace wxr {

struct ImportJob;
class ExchangeWriter;

// The job's exchange file stream, made when first asked for.
ExchangeWriter& JobWriter(ImportJob& job);

}  // namespace wxr
