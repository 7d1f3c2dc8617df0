// The Type 1 charstring interpreter.
#pragma once

#include <cstdint>

namespace wxr {

struct ImportJob;

// Runs the charstring at job.scratch.work[start .. start+length-1] (1-based) with the builder
// of the current mode (glyphs or subroutines).
bool InterpretCharstring(ImportJob& job, std::int16_t index, std::uint16_t length, std::uint16_t start);
// True when the subroutine cannot stand alone (takes operands from its caller, or flex).
bool ScanSubrStack(ImportJob& job, std::int16_t subr, const std::uint8_t* bytes, std::uint16_t length);
bool IsStandardSubr(const ImportJob& job, const std::uint8_t* charstring, std::uint16_t length, int subr);
bool IsStandardHintSubr(const ImportJob& job, const std::uint8_t* charstring, std::uint16_t length);

bool AnalyzeSubrs(ImportJob& job);
void ProcessComposites(ImportJob& job);

}  // namespace wxr
