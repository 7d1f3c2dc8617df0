// Weak stand-ins for stages still being written, so that every program links.
// A real definition anywhere in the core replaces its stand-in.
#include <memory>
#include <string>

#include "app/import_driver.h"
#include "app/job.h"
#include "charstring/interpreter.h"
#include "exchange/records.h"
#include "fontprog/encoding.h"
#include "fontprog/font_dict.h"
#include "fontprog/private_dict.h"
#include "metrics/readers.h"
#include "ui/progress.h"

#define WXR_PENDING __attribute__((weak))

namespace wxr {
WXR_PENDING bool ReadFontProgram(ImportJob&, std::string_view) { return false; }
WXR_PENDING bool ReadFontHeaderOnly(ImportJob&, std::string_view, FontHeader&) { return false; }
WXR_PENDING std::unique_ptr<AfmMetrics> ReadAfm(ImportJob&, std::string_view) { return nullptr; }
// The metrics argument stays as the caller passed it; false comes with no values filled in.
WXR_PENDING bool ReadPfm(ImportJob&, std::string_view, PfmMetrics&) { return false; }
WXR_PENDING bool ReadInf(ImportJob&, std::string_view) { return false; }
WXR_PENDING void WriteHeaderGroups(ImportJob& job) { job.HeaderWritten = true; }
WXR_PENDING void BeginGlyphGroup(ImportJob&) {}
WXR_PENDING void EndGlyphGroup(ImportJob&) {}
WXR_PENDING void WriteKernPairs(ImportJob&) {}
WXR_PENDING void WriteTrackKerning(ImportJob&) {}
WXR_PENDING void WriteSubrGroup(ImportJob&) {}
WXR_PENDING bool ReadSubrs(ImportJob&) { return false; }
WXR_PENDING bool ReadCharStrings(ImportJob&) { return false; }
WXR_PENDING bool InterpretCharstring(ImportJob&, std::int16_t, std::uint16_t, std::uint16_t) { return false; }
WXR_PENDING bool ScanSubrStack(ImportJob&, std::int16_t, const std::uint8_t*, std::uint16_t) { return true; }
WXR_PENDING bool IsStandardSubr(const ImportJob&, const std::uint8_t*, std::uint16_t, int) { return false; }
WXR_PENDING bool IsStandardHintSubr(const ImportJob&, const std::uint8_t*, std::uint16_t) { return false; }
WXR_PENDING bool AnalyzeSubrs(ImportJob&) { return true; }
WXR_PENDING void ProcessComposites(ImportJob&) {}
}  // namespace wxr

namespace wxr {
// The destructor needs a body wherever a writer is destroyed; even this empty one still destroys
// the members.
WXR_PENDING ExchangeWriter::~ExchangeWriter() {}
}  // namespace wxr
