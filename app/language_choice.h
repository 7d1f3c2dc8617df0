// The language of the texts the filter shows, chosen once when the program starts.
#pragma once

#include <functional>

#include "model/language.h"

namespace wxr {

// The value of an environment variable, or nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// WXR_LANG=en selects English and WXR_LANG=ru the stored texts, whatever the locale says.
// Otherwise the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set and not empty
// decides: a value starting with "en" selects English; any other value (C and POSIX
// among them), and none at all, keeps the stored texts.
Language ChooseLanguage(const EnvironmentLookup& environment);

}  // namespace wxr
