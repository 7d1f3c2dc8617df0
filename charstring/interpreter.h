// The Type 1 charstring interpreter.
#pragma once

#include <cstdint>
#include <span>

#include "charstring/charstring_context.h"

namespace wxr {

class OutlineBuilder;

// Runs the decrypted charstring `bytes` (lenIV bytes included) with `builder`, which is
// handed the outline and, unless the glyph is a composite, told to Write at the end.
// context.scratch->cs.glyphMode tells a glyph from a subroutine.
bool InterpretCharstring(CharstringContext& context, OutlineBuilder& builder, std::span<const std::uint8_t> bytes);
// True when the subroutine cannot stand alone (takes operands from its caller, or flex).
bool ScanSubrStack(CharstringContext& context, std::int16_t subr, const std::uint8_t* bytes, std::uint16_t length);
// The charstring, past its lenIV bytes, is standard subroutine `subr` (0 to 3), or the
// standard hint subroutine.
bool IsStandardSubr(std::int16_t lenIV, const std::uint8_t* charstring, std::uint16_t length, int subr);
bool IsStandardHintSubr(std::int16_t lenIV, const std::uint8_t* charstring, std::uint16_t length);

}  // namespace wxr
