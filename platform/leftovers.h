// What a program holds in the runtime and temporary directories, written down as it goes
// ("<runtime>/held-<pid>"), so that when it dies without cleaning up, the program that
// started it can remove its window endpoints, shared blocks and temporary files.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace wxr {

enum class HeldKind { Window, Block, File };

// From now on this program writes down what it holds (off by default).
void KeepHeldList();
// From now on nothing more is written down; what is listed is forgotten, its file kept.
void StopHeldList();
void NoteHeld(HeldKind kind, std::string_view name);
void ForgetHeld(HeldKind kind, std::string_view name);

// Removes what the ended program pid left behind; a file is removed only when
// isRemovable(path) agrees. Returns the number of things removed.
int RemoveLeftoversOf(pid_t pid, const std::function<bool(const std::string& path)>& isRemovable);

}  // namespace wxr
