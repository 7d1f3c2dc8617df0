// The file selection dialog and the import options dialog as the program runs them.
#pragma once

#include "ui/file_dialog_model.h"

namespace wxr {

struct JobSetup;
struct Diagnostics;
class DialogBase;

// Runs a dialog made from a template of the host library: its result, or 2 when it
// cannot be made (then an "Application Error" box asks whether to go on; No ends the
// program with exit code 1).
int RunLibraryDialog(DialogBase& dialog);

// Runs the file dialog on the template the request names; 1 with the chosen path in
// request.name, else 2. A screen without windows answers 2, as Cancel would.
int RunFileDialog(FileDialogRequest& request, bool brief, JobSetup& setup, Diagnostics& status);
// The same over the given drives instead of this system's mount table.
int RunFileDialog(FileDialogRequest& request, bool brief, JobSetup& setup, Diagnostics& status,
                  std::vector<Drive> drives);

// The import options dialog over parent: edits job.setup.options; Save writes job.setup.profile.
int RunImportOptionsDialog(DialogBase* parent, JobSetup& setup);

}  // namespace wxr
