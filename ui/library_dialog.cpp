// Dialogs whose templates come from the host library, and the box that reports one
// that cannot be made.
#include <cstdlib>

#include "ui/dialog_base.h"
#include "ui/file_dialog.h"
#include "ui/message_dialogs.h"

namespace wxr {

namespace {

// The stop box of the application's error routine.
class ApplicationErrorBox : public QuestionDialog {
public:
    explicit ApplicationErrorBox(int code)
        : QuestionDialog(nullptr, "YES_NO", "Yes", "No", "Error code = " + std::to_string(code) + ". Continue?", "") {}

protected:
    void setupWindow() override {
        QuestionDialog::setupWindow();
        if (window() != nullptr) window()->setCaption("Application Error");
    }
};

}  // namespace

int RunLibraryDialog(DialogBase& dialog) {
    int result = dialog.execute();
    if (!dialog.failed()) return result;
    ApplicationErrorBox box(-1);
    int answer = box.execute();
    // Only an answered No ends the program; a box that cannot be shown goes on.
    if (!box.failed() && answer == 2) std::exit(1);
    return 2;
}

}  // namespace wxr
