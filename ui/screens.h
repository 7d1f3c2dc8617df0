// The screens the program can show its progress and messages on.
#pragma once

#include <memory>

#include "ui/progress.h"

namespace wxr {

// Real windows when DISPLAY opens and WXR_HEADLESS is not 1. Headless otherwise: a one-line status on stderr
// when stderr is a terminal, messages as one line on stderr, Ctrl-C as Cancel.
std::unique_ptr<ProgressScreen> MakeProgressScreen();
std::unique_ptr<MessageScreen> MakeMessageScreen();

}  // namespace wxr
