// The filter program: start-up, the command-line job or the file dialog, the message loop.
#pragma once

#include "model/version.h"

namespace wxr {

constexpr const char* kFilterVersion = kWxrVersion;

// The whole run of `wxr`; returns the exit code. displayProgram: for a filter linked
// statically, which cannot load the screen module, the name of its dynamically linked
// twin beside it, which runs in its place (the same process) when a display is wanted;
// nullptr for a filter that loads the module itself.
int FilterMain(int argc, const char* const* argv, const char* displayProgram = nullptr);

}  // namespace wxr
