// The language the filter's texts are shown in, from the environment it starts with.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/language_choice.h"

namespace wxr {
namespace {

// WXR_LANG is looked at first, and in these rows only en and ru settle the matter. After it come
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG, where the first non-empty one decides alone. A deciding
// value that isn't English ends the search: LC_ALL=C with LANG=en_US.UTF-8 gives Stored, not
// English.
TEST(LanguageChoice, LocaleVariablesInTheirOrderAndTheOverride) {
    using Env = std::map<std::string, std::string>;
    // Stored is also the answer when nothing is set and for languages such as German, so a row
    // expecting it does not imply a Russian locale.
    constexpr Language En = Language::English, Stored = Language::Stored;
    struct Case {
        const char* what;
        Env env;
        Language expected;
    };
    // LANGUAGE may hold a list separated by colons, and its first entry counts: en_US:ru gives
    // English, ru:en gives Stored.
    const Case cases[] = {
        {"nothing set", {}, Stored},
        {"LANG English", {{"LANG", "en_US.UTF-8"}}, En},
        {"LANG English, no territory", {{"LANG", "en"}}, En},
        {"LANG Russian", {{"LANG", "ru_RU.UTF-8"}}, Stored},
        {"LANG C", {{"LANG", "C"}}, Stored},
        {"LANG C.UTF-8", {{"LANG", "C.UTF-8"}}, Stored},
        {"LANG POSIX", {{"LANG", "POSIX"}}, Stored},
        {"LANG German", {{"LANG", "de_DE.UTF-8"}}, Stored},
        {"LANG empty", {{"LANG", ""}}, Stored},
        {"LC_MESSAGES before LANG", {{"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}, En},
        {"LC_MESSAGES Russian before LANG English", {{"LC_MESSAGES", "ru_RU.UTF-8"}, {"LANG", "en_US.UTF-8"}}, Stored},
        {"LC_ALL before LC_MESSAGES", {{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, En},
        {"LC_ALL C before LANG English", {{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, Stored},
        {"LC_ALL POSIX before LANG English", {{"LC_ALL", "POSIX"}, {"LANG", "en_US.UTF-8"}}, Stored},
        {"LANGUAGE before LC_ALL", {{"LANGUAGE", "en_US:ru"}, {"LC_ALL", "ru_RU.UTF-8"}}, En},
        {"LANGUAGE Russian first before LC_ALL English", {{"LANGUAGE", "ru:en"}, {"LC_ALL", "en_US.UTF-8"}}, Stored},
        {"empty LANGUAGE is not set", {{"LANGUAGE", ""}, {"LANG", "en_US.UTF-8"}}, En},
        {"empty LC_ALL and LC_MESSAGES are not set",
         {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "en_US.UTF-8"}},
         En},
        {"every one empty", {{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", ""}}, Stored},
        {"the other categories do not count", {{"LC_CTYPE", "en_US.UTF-8"}, {"LANG", "C"}}, Stored},
        {"WXR_LANG=en over a Russian locale", {{"WXR_LANG", "en"}, {"LANG", "ru_RU.UTF-8"}}, En},
        {"WXR_LANG=en with nothing else", {{"WXR_LANG", "en"}}, En},
        {"WXR_LANG=en over C", {{"WXR_LANG", "en"}, {"LC_ALL", "C"}}, En},
        {"WXR_LANG=ru over an English locale", {{"WXR_LANG", "ru"}, {"LANGUAGE", "en"}, {"LANG", "en_US.UTF-8"}}, Stored},
        {"WXR_LANG empty: the locale decides", {{"WXR_LANG", ""}, {"LANG", "en_US.UTF-8"}}, En},
        {"WXR_LANG unknown: the locale decides", {{"WXR_LANG", "de"}, {"LANG", "en_US.UTF-8"}}, En},
        {"WXR_LANG unknown, Russian locale", {{"WXR_LANG", "english"}, {"LANG", "ru_RU.UTF-8"}}, Stored},
    };
    for (const Case& c : cases) {
        const Env& env = c.env;
        // The lookup reads the row's map instead of the real environment, so the result does not
        // depend on the machine. A missing name gives null and an empty value gives an empty
        // string, as getenv does; both must count as not set. The returned pointers stay valid
        // because the map outlives the call unchanged.
        Language got = ChooseLanguage([&](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

}  // namespace
}  // namespace wxr
