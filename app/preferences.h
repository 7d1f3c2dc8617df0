// The filter's preferences in gxw.ini: the option block filled from the profile,
// and the start directory of the file dialog.
#pragma once

#include <string>
#include <string_view>

#include "model/import_options.h"
#include "model/job_settings.h"

namespace wxr {

class Profile;

// A MaxGlyphs value: a whole number from 640 to 32767 (cutAbove: a larger one gives
// 32767). False, and out unchanged, for anything else.
bool ParseMaxGlyphs(std::string_view text, int& out, bool cutAbove);

// Fills the option block from the sections "Pref" and "Type1Import".
void ReadPreferences(ImportOptions& options, const Profile& profile);

// The preferences the stages follow (JobSettings); the defaults without a profile.
JobSettings ReadJobSettings(const Profile* profile);

constexpr std::size_t kLastDirectoryChars = 79;
// LastDirectory: key "directory" of section "Type1Import", default "*.pfb".
std::string ReadLastDirectory(const Profile& profile);
// Stores the value (cut at 79 bytes, never inside a UTF-8 character).
bool WriteLastDirectory(Profile& profile, std::string_view value);

}  // namespace wxr
