// Help balloons with the host library's help texts, for the dialogs whose templates
// come from that library.
#pragma once

namespace wxr {

class DialogBase;

// Opens the balloon of text number firstText (and the texts it goes on into) over dialog.
void ShowHostHelp(DialogBase& dialog, int firstText);

}  // namespace wxr
