// The two runs of a charstring: with any OutlineBuilder, and with the glyph builder's own
// type. Made in one file, where the compiler weighs them together as it always has.
#include "charstring/char_builder.h"
#include "charstring/charstring_run.h"

namespace wxr {

bool InterpretCharstring(ImportJob& job, OutlineBuilder& builder, std::span<const std::uint8_t> bytes) {
    return InterpretWith(job, builder, bytes);
}

bool InterpretGlyph(ImportJob& job, CharOutlineBuilder& builder, std::span<const std::uint8_t> bytes) {
    return InterpretWith(job, builder, bytes);
}

}  // namespace wxr
