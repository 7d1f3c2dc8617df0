/*
 * Does no work: both arguments are discarded and zero is returned.
 */
#include "hostlib/bhex.h"

namespace wxr {

std::int16_t BHEX(std::uint8_t (&scratch)[256], std::int16_t value) {
    (void)scratch;
    (void)value;
    return 0;
}

}  // namespace wxr
