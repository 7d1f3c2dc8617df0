#include "ui/message_dialogs.h"

#include <algorithm>

#include "model/text.h"
#include "platform/screen/text_lines.h"
#include "resources/strings.h"

namespace wxr {

using namespace screen;

std::string TextOrId::resolve() const {
    if (id != 0) return std::string(LoadString(id, language));
    return text;
}

namespace {

// The height that the lines of text take in control c, wrapped at its width as the
// static draws them; 0 without a screen to measure on.
int TextHeight(Dialog& d, Control& c, std::string_view text) {
    auto dc = CreateMeasuringContext();
    if (dc == nullptr) return 0;
    dc->setFont(d.font());
    auto lines = BreakTextLines(text, c.rect().w, [&](std::string_view s) { return dc->textWidth(s); });
    return static_cast<int>(lines.size()) * dc->lineHeight();
}

// Makes the text control d pixels taller for its lines: the panels around it grow with
// it, the controls below it (buttons, the lower panel) move down, the window grows.
void GrowForText(Dialog& d, Control& text, int grow) {
    if (grow <= 0) return;
    const Rect t = text.rect();
    for (Control* c : d.controls()) {
        if (c == &text) continue;
        Rect r = c->rect();
        if (r.x <= t.x && r.y <= t.y && r.right() >= t.right() && r.bottom() >= t.bottom())
            c->setRect({r.x, r.y, r.w, r.h + grow});
        else if (r.y >= t.bottom())
            c->setRect({r.x, r.y + grow, r.w, r.h});
    }
    text.setRect({t.x, t.y, t.w, t.h + grow});
    Rect w = d.windowRect();
    d.setWindowRect({w.x, w.y, w.w, w.h + grow});
}

// A text longer than its control's lines (a long path, a text in a wider language):
// the dialog grows until every line shows.
void FitText(Dialog* d, Control* text) {
    if (d == nullptr || text == nullptr) return;
    GrowForText(*d, *text, TextHeight(*d, *text, text->text()) - text->rect().h);
}

}  // namespace

MessageDialog::MessageDialog(DialogBase* parent, std::string_view templateName, const TextOrId& t)
    : DialogBase(parent, templateName), text(CutChars(t.resolve(), kTextChars)) {}

void MessageDialog::setupWindow() {
    DialogBase::setupWindow();
    if (Control* c = item(200)) c->setText(text);
    FitText(window(), item(200));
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
    FitText(window(), item(200));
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
    // Three times the question's height, or more when the explanation needs it.
    int h = text->rect().h;
    int grow = std::max(3 * h, TextHeight(*d, *text, details) - h);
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
    // Every result other than 1 counts as a refusal.
    return r == 1 ? 1 : 2;
}

void WindowMessageScreen::showMessage(std::string_view text) { ShowMessageDialog(nullptr, "D_MSG", text); }

}  // namespace wxr
