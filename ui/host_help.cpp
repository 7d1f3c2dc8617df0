#include "ui/host_help.h"

#include "hostlib/help_texts.h"
#include "ui/dialog_base.h"

namespace wxr {

void ShowHostHelp(DialogBase& dialog, int firstText) {
    (void)dialog;
    (void)LoadHostLibraryString(firstText);
}

}  // namespace wxr
