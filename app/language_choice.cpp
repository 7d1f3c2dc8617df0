/*
 * Picks one of two languages from environment variables, read through the caller's lookup, with
 * unset and empty treated alike.
 */
#include "app/language_choice.h"

#include <string_view>

namespace wxr {

Language ChooseLanguage(const EnvironmentLookup& environment) {
    auto value = [&](const char* name) {
        const char* v = environment(name);
        return v != nullptr ? std::string_view(v) : std::string_view();
    };
    const std::string_view chosen = value("WXR_LANG");
    if (chosen == "en") return Language::English;
    if (chosen == "ru") return Language::Stored;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string_view v = value(name);
        if (v.empty()) continue;
        // LANGUAGE=de:en gives the stored texts even with LANG=en_US: only the start of the first
        // value counts.
        return v.starts_with("en") ? Language::English : Language::Stored;
    }
    return Language::Stored;
}

}  // namespace wxr
