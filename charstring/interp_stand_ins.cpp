// Weak stand-ins for functions of other stages that the charstring conversion calls,
// so that every program links while those stages are being written. A real
// definition anywhere in the core replaces its stand-in.
#include <string>

#include "app/job.h"
#include "fontprog/encoding.h"

#define WXR_STAND_IN __attribute__((weak))

namespace wxr {

WXR_STAND_IN int LookupGlyphSlot(ImportJob& job, std::string_view name) {
    if (!job.glyphNames || name.empty()) return -1;
    NameTable& t = *job.glyphNames;
    for (int i = 0; i < kNameSlots; ++i)
        if (t[static_cast<std::size_t>(i)].view() == name) return i;
    for (int i = 256; i < kNameSlots; ++i)
        if (t[static_cast<std::size_t>(i)].empty()) {
            t[static_cast<std::size_t>(i)].assign(name);
            return i;
        }
    return -1;
}

WXR_STAND_IN std::string StandardName(const ImportJob& job, int code) {
    if (!job.standardEncoding || code < 0 || code >= kNameSlots) return {};
    std::string s((*job.standardEncoding)[static_cast<std::size_t>(code)].view());
    if (!s.empty()) s.push_back('\0');
    return s;
}

}  // namespace wxr
