// The host library's dialog templates that the filter runs: I_T1 (the file dialog
// with its details panel), I_T1_B (the brief file dialog) and IMPORT_OPTIONS. Our
// own layouts, with the control numbers the dialogs rely on.
#pragma once

#include <string_view>

#include "model/screen/dialog_template.h"

namespace wxr {

// The template of that name (case-insensitive), or nullptr when the library has none.
const screen::DialogTemplate* FindLibraryDialogTemplate(std::string_view name);

}  // namespace wxr
