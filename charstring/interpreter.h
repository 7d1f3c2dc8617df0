// The Type 1 charstring interpreter.
#pragma once

#include <cstdint>
#include <span>

namespace wxr {

struct ImportJob;
class OutlineBuilder;

// Runs the decrypted charstring `bytes` (lenIV bytes included) with `builder`, which is
// handed the outline and, unless the glyph is a composite, told to Write at the end.
// job.scratch.cs.glyphMode tells a glyph from a subroutine.
bool InterpretCharstring(ImportJob& job, OutlineBuilder& builder, std::span<const std::uint8_t> bytes);
// True when the subroutine cannot stand alone (takes operands from its caller, or flex).
bool ScanSubrStack(ImportJob& job, std::int16_t subr, const std::uint8_t* bytes, std::uint16_t length);
bool IsStandardSubr(const ImportJob& job, const std::uint8_t* charstring, std::uint16_t length, int subr);
bool IsStandardHintSubr(const ImportJob& job, const std::uint8_t* charstring, std::uint16_t length);

}  // namespace wxr
