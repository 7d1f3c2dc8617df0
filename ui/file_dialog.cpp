// The file dialog on the screen the program has.
#include "ui/file_dialog.h"

namespace wxr {

int RunFileDialog(FileDialogRequest&, bool, ImportJob&) {
    return 2;
}

}  // namespace wxr
