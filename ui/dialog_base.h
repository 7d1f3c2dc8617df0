// The common base of the filter's dialogs: the GXWDIALOG look (light grey face, panel
// edges drawn in the one erase pass, the control colours), the set-up that gives
// controls their custom look (plate buttons, picture check boxes and radio buttons,
// spin buttons), the hint and help context of hidden control 65534, help requests,
// modal and modeless runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/screen/dialog.h"

namespace wxr {

constexpr const char* kGxwDialogClass = "GXWDIALOG";
constexpr std::uint16_t kFrameControl = 65532;
constexpr std::uint16_t kHintControl = 65534;
constexpr std::uint16_t kNoHelp = 65535;

// The template with the defaults of the filter's dialogs: the class GXWDIALOG when it
// names none, the font System at 10 points when it names none.
screen::DialogTemplate PrepareDialogTemplate(const screen::DialogTemplate& original);
// The filter's own template of that name, prepared; an empty template (no name) when
// there is none.
screen::DialogTemplate LoadDialogTemplate(std::string_view name);

// Registers the window classes UpPlate, DownPlate and TCONTROL (once per program).
void RegisterDialogClasses();

// Where help requests end that no dialog answers (FilterMainWindow's help file call):
// the file's path and the topic. By default one line on stderr names them.
void SetHelpOpener(std::function<void(const std::string& helpFile, std::uint16_t topic)> opener);
void OpenHelpTopic(std::uint16_t topic);

class DialogBase : public screen::DialogHandler {
public:
    // A dialog of the filter's own template of that name.
    DialogBase(DialogBase* parent, std::string_view templateName);
    // A dialog of a template from elsewhere (the host library's), prepared the same way.
    DialogBase(DialogBase* parent, const screen::DialogTemplate& source);
    ~DialogBase() override;
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;

    // Modeless: makes the window (shown when its template says so); false when it
    // cannot be made (the object is marked failed).
    bool create();
    // Modal: the number of the button that ended it, 2 when it cannot be made.
    int execute();
    // Destroys the window (modeless dialogs).
    void destroy();
    // Ends a modal run with that result.
    void endDialog(int result);

    // The window while it exists (already during its initialisation).
    screen::Dialog* window() const { return live_; }
    screen::Control* item(int id) const { return live_ ? live_->item(id) : nullptr; }
    bool failed() const { return failed_; }
    const screen::DialogTemplate& dialogTemplate() const { return template_; }
    DialogBase* parent() const { return parent_; }

    // Centres the window on the screen (each corner coordinate clamped to 0).
    void centreOnScreen();
    // A help request from a child dialog's window, or this dialog's own (F1).
    void handleHelpRequest(DialogBase* from);

    std::string hint;                   // at most 120 characters
    std::uint16_t helpContext = 0;      // 0: ask the owner, 65535: no help
    std::int32_t initResult = 1;

    // DialogHandler
    bool initDialog(screen::Dialog& d) override;
    void command(screen::Dialog& d, int id, int code) override;
    void eraseBackground(screen::Dialog& d, screen::DrawContext& dc) override;
    screen::ControlColors controlColors(screen::Dialog& d, screen::Control& c) override;
    void helpRequest(screen::Dialog& d) override;

protected:
    // The common set-up, run when the window initialises; a derived dialog calls it
    // first and then does its own.
    virtual void setupWindow();
    // A button or control notification; the default ends the dialog for 1 and 2.
    virtual void onCommand(int id, int code);
    bool isGxw() const;

private:
    bool make();
    DialogBase* parent_;
    screen::DialogTemplate template_;
    std::unique_ptr<screen::Dialog> window_;
    screen::Dialog* live_ = nullptr;
    bool failed_ = false;
    bool modal_ = false;
};

}  // namespace wxr
