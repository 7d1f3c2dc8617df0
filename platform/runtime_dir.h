// The private directory where this user's programs meet: window endpoints and
// shared blocks live here.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace wxr {

// The user this program runs as (asked of the system once: it does not change while the
// program runs); only this user's directory, blocks and peers are taken.
uid_t ProgramUser();

// $WXR_RUNTIME_DIR, else $XDG_RUNTIME_DIR/wxr, else /tmp/wxr-<uid>; created with
// mode 0700 when absent. Empty when it cannot be used: created by another user, not
// a directory, or writable by group or others; *error then says why. Checked once per
// process and directory: the answer for a directory that passed is kept.
std::string RuntimeDirectory(std::string* error = nullptr);

// A random handle from 1 to 65535 for a new name in the runtime directory (windows and
// shared blocks); the caller creates the name exclusively and draws again when it is taken.
std::uint16_t RandomHandle();

}  // namespace wxr
