// The filter's own dialog templates (STATUSC, D_MSG, D_SIMPLE, YES_NO), as data in
// the old template's terms.
#pragma once

#include <string_view>

#include "model/screen/dialog_template.h"

namespace wxr {

// The template of that name (case-insensitive), or nullptr.
const screen::DialogTemplate* FindOwnDialogTemplate(std::string_view name);

}  // namespace wxr
