// The file selection dialog and the import options dialog as the program runs them.
#pragma once

#include "ui/file_dialog_model.h"

namespace wxr {

struct ImportJob;

// Runs the file dialog on the template the request names; 1 with the chosen path in
// request.name, else 2. A screen without windows answers 2, as Cancel would.
int RunFileDialog(FileDialogRequest& request, bool brief, ImportJob& job);

}  // namespace wxr
