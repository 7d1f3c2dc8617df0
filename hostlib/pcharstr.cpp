#include "hostlib/pcharstr.h"

#include <cstring>

namespace wxr {

void PCHARSTR(FixedText<255>& dst, const char* src) {
    if (!src) {
        dst.clear();
        return;
    }
    std::size_t n = ::strnlen(src, 256);
    if (n > 255) {
        n = 255;
        // Back off to the start of a character when the cut falls inside one.
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
    }
    dst.assign(std::string_view(src, n));
}

}  // namespace wxr
