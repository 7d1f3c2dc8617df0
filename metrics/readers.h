// The companion metrics files. Each reader reads one file into the record it fills, its
// failures and complaints going to the Diagnostics it is given (the companion's own).
#pragma once

#include <string_view>

#include "model/language.h"
#include "model/metrics_data.h"
#include "model/status.h"

namespace wxr {

class NameTable;
class TextReader;
struct FontHeader;

// The AFM file at path, read with text into record; the names of its characters go to the
// slots of afmNames (1..maxGlyphs at most). False when it cannot be read or breaks the rules,
// or when diag has failed already (a pending Cancel): record then holds nothing to keep.
bool ReadAfm(TextReader& text, Diagnostics& diag, std::string_view path, NameTable& afmNames, int maxGlyphs,
             AfmMetrics& record);
// The PFM file at path into record; a strict diag fails on a bad character range (the
// message in language). False when it is no PFM file.
bool ReadPfm(std::string_view path, Diagnostics& diag, Language language, PfmMetrics& record);
// The INF file at path, read with text, into the classification values of header (cleared
// first). False when it cannot be read or diag has failed already.
bool ReadInf(TextReader& text, Diagnostics& diag, std::string_view path, FontHeader& header);

}  // namespace wxr
