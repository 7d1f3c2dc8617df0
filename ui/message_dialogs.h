// The message dialog (D_MSG, D_SIMPLE), the question dialog (YES_NO) and their texts.
#pragma once

#include <string>
#include <string_view>

#include "model/language.h"
#include "ui/dialog_base.h"
#include "ui/progress.h"

namespace wxr {

// A text, or the number of a string of the filter's table (a missing one is empty).
struct TextOrId {
    TextOrId(const char* t) : text(t ? t : "") {}
    TextOrId(std::string_view t) : text(t) {}
    TextOrId(const std::string& t) : text(t) {}
    // The text of that number in that language.
    static TextOrId Id(int number, Language language) {
        TextOrId r("");
        r.id = number;
        r.language = language;
        return r;
    }
    std::string resolve() const;
    std::string text;
    int id = 0;   // non-zero: the string number, text unused
    Language language = Language::Stored;
};

class MessageDialog : public DialogBase {
public:
    static constexpr std::size_t kTextChars = 120;
    MessageDialog(DialogBase* parent, std::string_view templateName, const TextOrId& text);
    bool centre = true;
    std::string text;   // at most 120 characters

protected:
    void setupWindow() override;
};

class QuestionDialog : public DialogBase {
public:
    static constexpr int kMoreButton = 500;
    QuestionDialog(DialogBase* parent, std::string_view templateName, const TextOrId& okCaption,
                   const TextOrId& cancelCaption, const TextOrId& question, const TextOrId& details);
    bool centre = true;
    std::string okCaption, cancelCaption;   // at most 20 characters each
    std::string details;                    // at most 255
    std::string question;                   // at most 127

protected:
    void setupWindow() override;
    void onCommand(int id, int code) override;

private:
    void expand();
};

// The number of the button that closed the dialog: 1 Ok, 2 Escape (or no dialog).
int ShowMessageDialog(DialogBase* parent, std::string_view templateName, const TextOrId& text);
// 1 when button 1 closed the dialog; 2 for button 2, Escape, or no dialog.
int AskQuestion(DialogBase* parent, std::string_view templateName, const TextOrId& okCaption,
                const TextOrId& cancelCaption, const TextOrId& question, const TextOrId& details);

// Job errors in D_MSG on the screen.
class WindowMessageScreen : public MessageScreen {
public:
    void showMessage(std::string_view text) override;
};

}  // namespace wxr
