// The one version of every WXR program; CMake reads the project's version from here.
#pragma once

namespace wxr {

constexpr const char* kWxrVersion = "0.1.0";

}  // namespace wxr
