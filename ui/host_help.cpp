/*
 * Supplies the host library's string table as the text source for the shared help balloon.
 */
#include "ui/host_help.h"

#include "hostlib/help_texts.h"
#include "ui/help_balloon.h"

namespace wxr {

void ShowHostHelp(DialogBase& dialog, int firstText) {
    ShowHelpBalloon(dialog, [](int id) { return std::string(LoadHostLibraryString(id)); }, firstText);
}

}  // namespace wxr
