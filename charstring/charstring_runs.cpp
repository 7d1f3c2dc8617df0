// The two runs of a charstring: with any OutlineBuilder, and with the glyph builder's own
// type. Made in one file, where the compiler weighs them together as it always has.
#include "charstring/char_builder.h"
#include "charstring/charstring_run.h"

namespace wxr {

bool InterpretCharstring(CharstringContext& context, OutlineBuilder& builder, std::span<const std::uint8_t> bytes) {
    return InterpretWith(context, builder, bytes);
}

bool InterpretGlyph(CharstringContext& context, CharOutlineBuilder& builder, std::span<const std::uint8_t> bytes) {
    return InterpretWith(context, builder, bytes);
}

}  // namespace wxr
