// The screens the program can show its progress and messages on.
#pragma once

#include <memory>

#include "ui/progress.h"

namespace wxr {

// Headless when there is no display or WXR_HEADLESS=1: a one-line status on stderr
// when stderr is a terminal, messages as one line on stderr, Ctrl-C as Cancel.
std::unique_ptr<ProgressScreen> MakeProgressScreen();
std::unique_ptr<MessageScreen> MakeMessageScreen();

}  // namespace wxr
