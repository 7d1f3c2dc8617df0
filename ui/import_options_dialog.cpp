// The import options dialog's window: the option block in its buttons and fields,
// Ok, Save (stays open), Defaults, Cancel, and help balloons on a right click.
#include "model/job.h"
#include "hostlib/dialog_templates.h"
#include "platform/screen/dialog.h"
#include "ui/dialog_base.h"
#include "ui/file_dialog.h"
#include "ui/host_help.h"
#include "ui/import_options_model.h"
#include "platform/profile.h"
#include "ui/message_dialogs.h"
#include "ui/window_placement.h"

namespace wxr {

using namespace screen;

namespace {

// Edits the job's option block in place through a dialog from the host library. Setup fills the
// controls from the block, and Ok and Save read them back into it. The state travels between
// window and block as an OptionControls value, so the group and copy rules stay in the model
// functions. Cancel restores nothing here: what Save or Defaults has already put into the block
// stays there.
class ImportOptionsDialog : public DialogBase {
public:
    ImportOptionsDialog(DialogBase* parent, JobSetup& setup, const DialogTemplate& source)
        : DialogBase(parent, source), setup_(setup) {}

protected:
    void setupWindow() override {
        DialogBase::setupWindow();
        for (const auto& f : kOptionFields)
            if (Control* c = item(f.control)) c->limitText(static_cast<int>(opt::ListSize - 1));
        showControls(ControlsFromOptions(*setup_.options));
        CenterOnScreen(*window());
    }

    void onCommand(int id, int code) override {
        switch (id) {
        case optctl::Ok:
            CopyControlsToOptions(readControls(), *setup_.options);
            endDialog(optctl::Ok);
            return;
        case optctl::Save: {
            OptionControls c = readControls();
            // The block is updated before the profile, because SaveOptionsToProfile takes the
            // choices from the block and only the directory texts from c. A failed write therefore
            // leaves the new choices in the block.
            CopyControlsToOptions(c, *setup_.options);
            // A profile that cannot take them (read-only, too large) says so; the dialog stays.
            if (setup_.profile != nullptr && !SaveOptionsToProfile(*setup_.options, c, *setup_.profile))
                ShowMessageDialog(this, "D_MSG", setup_.profile->lastError());
            return;
        }
        case optctl::Defaults: {
            // The block takes the defaults at once, without waiting for Ok.
            SetOptionDefaults(*setup_.options);
            OptionControls c = ControlsFromOptions(*setup_.options);
            // The directory lists are not touched: the fields keep what they show.
            OptionControls shown = readControls();
            c.lists = shown.lists;
            showControls(c);
            return;
        }
        default:
            break;
        }
        // An on-off button of a group: it goes on, the others of the group off.
        if (code == bn::Clicked && (id / 100 == 3 || id / 100 == 4) && id % 100 >= 1 && id % 100 <= 4) {
            // With 301 on, a click on 302 makes setOn clear the whole hint group and set 302, and
            // showing the state again brings every button into line. Id 404 passes the range test
            // but has no button entry, so setOn changes nothing.
            OptionControls c = readControls();
            c.setOn(id, true);
            showControls(c);
            return;
        }
        DialogBase::onCommand(id, code);
    }

    bool mouse(Dialog&, Control* c, const MouseEvent& e) override {
        if (c == nullptr || e.kind != MouseKind::Down || !c->visible()) return false;
        bool helpButton = c->id() == 65527 && e.button == MouseButton::Left;
        if (e.button != MouseButton::Right && !helpButton) return false;
        int text = OptionHelpText(c->id());
        if (text == 0) return false;
        ShowHostHelp(*this, text);
        return true;
    }

private:
    // A control that the template lacks reads as off or as an empty text, and copying the result
    // then clears that option in the block.
    OptionControls readControls() {
        OptionControls c;
        for (std::size_t i = 0; i < kOptionButtons.size(); ++i)
            if (Control* b = item(kOptionButtons[i].control)) c.on[i] = b->checked() != 0;
        for (std::size_t i = 0; i < kOptionFields.size(); ++i)
            if (Control* f = item(kOptionFields[i].control)) c.lists[i] = f->text();
        return c;
    }
    void showControls(const OptionControls& c) {
        for (std::size_t i = 0; i < kOptionButtons.size(); ++i)
            if (Control* b = item(kOptionButtons[i].control)) b->setChecked(c.on[i] ? 1 : 0);
        for (std::size_t i = 0; i < kOptionFields.size(); ++i)
            if (Control* f = item(kOptionFields[i].control)) f->setText(c.lists[i]);
    }

    JobSetup& setup_;
};

}  // namespace

// Without an option block there is nothing to edit, so the call counts as cancelled.
int RunImportOptionsDialog(DialogBase* parent, JobSetup& setup) {
    if (setup.options == nullptr) return kIdCancel;
    const DialogTemplate* t = FindLibraryDialogTemplate("IMPORT_OPTIONS");
    ImportOptionsDialog dialog(parent, setup, t != nullptr ? *t : DialogTemplate{});
    return RunLibraryDialog(dialog);
}

}  // namespace wxr
