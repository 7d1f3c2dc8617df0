#include "ui/message_dialogs.h"

#include "model/text.h"
#include "resources/strings.h"

namespace wxr {

using namespace screen;

std::string TextOrId::resolve() const {
    if (id != 0) return std::string(LoadString(id, language));
    return text;
}

MessageDialog::MessageDialog(DialogBase* parent, std::string_view templateName, const TextOrId& t)
    : DialogBase(parent, templateName), text(CutChars(t.resolve(), kTextChars)) {}

void MessageDialog::setupWindow() {
    DialogBase::setupWindow();
    if (Control* c = item(200)) c->setText(text);
    if (centre) centreOnScreen();
}

QuestionDialog::QuestionDialog(DialogBase* parent, std::string_view templateName, const TextOrId& ok,
                               const TextOrId& cancel, const TextOrId& q, const TextOrId& more)
    : DialogBase(parent, templateName),
      okCaption(CutChars(ok.resolve(), 20)),
      cancelCaption(CutChars(cancel.resolve(), 20)),
      details(CutChars(more.resolve(), 255)),
      question(CutChars(q.resolve(), 127)) {}

void QuestionDialog::setupWindow() {
    DialogBase::setupWindow();
    if (Control* c = item(1)) c->setText(okCaption);
    if (Control* c = item(2)) c->setText(cancelCaption);
    if (Control* c = item(200)) c->setText(question);
    if (Control* c = item(kMoreButton)) c->enable(!details.empty());
    if (centre) centreOnScreen();
}

void QuestionDialog::onCommand(int id, int code) {
    if (id == kMoreButton) {
        expand();
        return;
    }
    DialogBase::onCommand(id, code);
}

void QuestionDialog::expand() {
    Dialog* d = window();
    Control* more = item(kMoreButton);
    Control* text = item(200);
    if (d == nullptr || more == nullptr || text == nullptr || !more->enabled()) return;
    d->setRedraw(false);
    int h = text->rect().h;
    int grow = 3 * h;
    for (int id : {1, 2, kMoreButton, 65533})
        if (Control* c = item(id)) {
            Rect r = c->rect();
            c->setRect({r.x, r.y + grow, r.w, r.h});
        }
    for (int id : {200, 65532})
        if (Control* c = item(id)) {
            Rect r = c->rect();
            c->setRect({r.x, r.y, r.w, r.h + grow});
        }
    text->setText(details);
    text->setStyle((text->style() & ~ss::KindMask) | ss::Left);
    if (Control* ok = item(1)) {
        ok->focus();
        ok->setDefault(true);
    }
    more->setDefault(false);
    Rect w = d->windowRect();
    d->setWindowRect({w.x, w.y, w.w, w.h + grow});
    more->enable(false);
    d->setRedraw(true);
}

int ShowMessageDialog(DialogBase* parent, std::string_view templateName, const TextOrId& text) {
    MessageDialog dialog(parent, templateName, text);
    return dialog.execute();
}

int AskQuestion(DialogBase* parent, std::string_view templateName, const TextOrId& okCaption,
                const TextOrId& cancelCaption, const TextOrId& question, const TextOrId& details) {
    QuestionDialog dialog(parent, templateName, okCaption, cancelCaption, question, details);
    int r = dialog.execute();
    return r == 1 ? 1 : 2;
}

void WindowMessageScreen::showMessage(std::string_view text) { ShowMessageDialog(nullptr, "D_MSG", text); }

}  // namespace wxr
