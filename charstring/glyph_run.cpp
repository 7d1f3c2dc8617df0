// The run of a glyph's charstring with the glyph builder's own type.
#include "charstring/char_builder.h"
#include "charstring/charstring_run.h"

namespace wxr {

bool InterpretGlyph(ImportJob& job, CharOutlineBuilder& builder, std::span<const std::uint8_t> bytes) {
    return csrun::InterpretWith(job, builder, bytes);
}

}  // namespace wxr
