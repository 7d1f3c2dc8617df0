// The filter program: start-up, the command-line job or the file dialog, the message loop.
#pragma once

namespace wxr {

constexpr const char* kFilterVersion = "0.1.0";

// The whole run of `wxr`; returns the exit code.
int FilterMain(int argc, const char* const* argv);

}  // namespace wxr
