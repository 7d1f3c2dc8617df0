#include "support/recording_screens.h"

namespace wxr::test {

std::vector<std::string> RecordingProgress::textsOf(ProgressControl control) const {
    std::vector<std::string> out;
    for (const auto& [c, t] : texts)
        if (c == control) out.push_back(t);
    return out;
}

}  // namespace wxr::test
