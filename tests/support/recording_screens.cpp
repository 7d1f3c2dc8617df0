/*
 * Answers questions about one control from the single list that holds the texts of every control
 * in the order they were set.
 */
#include "support/recording_screens.h"

namespace wxr::test {

std::vector<std::string> RecordingProgress::textsOf(ProgressControl control) const {
    std::vector<std::string> out;
    for (const auto& [c, t] : texts)
        if (c == control) out.push_back(t);
    return out;
}

bool RecordingProgress::shown(ProgressControl control, std::string_view text) const {
    for (const auto& [c, t] : texts)
        if (c == control && t == text) return true;
    return false;
}

std::string RecordingProgress::last(ProgressControl control) const {
    std::string v = "<never set>";
    // No early exit: each later match replaces the one before.
    for (const auto& [c, t] : texts)
        if (c == control) v = t;
    return v;
}

}  // namespace wxr::test
