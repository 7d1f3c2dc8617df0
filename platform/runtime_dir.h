// The private directory where this user's programs meet: window endpoints and
// shared blocks live here.
#pragma once

#include <cstdint>
#include <string>

namespace wxr {

// $WXR_RUNTIME_DIR, else $XDG_RUNTIME_DIR/wxr, else /tmp/wxr-<uid>; created with
// mode 0700 when absent. Empty when it cannot be used: created by another user, not
// a directory, or writable by group or others; *error then says why.
std::string RuntimeDirectory(std::string* error = nullptr);

// A random handle from 1 to 65535 for a new name in the runtime directory (windows and
// shared blocks); the caller creates the name exclusively and draws again when it is taken.
std::uint16_t RandomHandle();

}  // namespace wxr
