// The run of a subroutine converted on its own, with the subroutine builder's own (final)
// type: the run's calls of the builder are direct.
#include "charstring/charstring_run.h"
#include "charstring/subr_builder.h"

namespace wxr {

bool InterpretSubr(CharstringContext& context, SubrOutlineBuilder& builder, std::span<const std::uint8_t> bytes) {
    return InterpretWith(context, builder, bytes);
}

}  // namespace wxr
