// The runs with the two builders' own (final) types: the run's calls of the glyph builder
// and of the subroutine builder are direct, their AddPoint inlined. Made in one file, where
// the compiler weighs them together: apart, the glyph's run comes out slower.
#include "charstring/char_builder.h"
#include "charstring/charstring_run.h"
#include "charstring/subr_builder.h"

namespace wxr {

bool InterpretGlyph(CharstringContext& context, CharOutlineBuilder& builder, std::span<const std::uint8_t> bytes) {
    return InterpretWith(context, builder, bytes);
}

bool InterpretSubr(CharstringContext& context, SubrOutlineBuilder& builder, std::span<const std::uint8_t> bytes) {
    return InterpretWith(context, builder, bytes);
}

}  // namespace wxr
