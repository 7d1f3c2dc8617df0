// FLTK backend: dialogs from templates.
#include "platform/screen/fltk_dialog_parts.h"

namespace wxr::screen {
namespace fltk {
namespace parts {


// Runs a dialog from creation to destruction: build turns the template into an FLTK window with
// its controls, the handler's initDialog then sets them up, and show or runModal puts the window
// on the screen. From then on FLTK calls the window's draw and handle, which turn painting, mouse,
// key and focus events into calls of the DialogHandler. Timers return through TimerFired, using
// records that the dialog or a control owns. build must come before the other calls, as it creates
// the window.
void TimerFired(void* data) {
    auto* t = static_cast<TimerRec*>(data);
    // Armed again before the handler runs, so that a killTimer in the handler finds this timeout
    // and removes it; the other order would leave FLTK with a pointer to a freed record.
    Fl::repeat_timeout(t->seconds, TimerFired, data);
    // The handler may kill the timer (freeing t): take what is needed first.
    int id = t->id;
    if (t->control != nullptr) t->control->timerFired(id);
    else if (t->dialog != nullptr) t->dialog->timerFired(id);
}

DialogImpl::~DialogImpl() {
    for (auto& t : timers_) Fl::remove_timeout(TimerFired, t.get());
    // Must come before the controls go, or gCapture would point at a destroyed one.
    if (gCapture != nullptr && &gCapture->dialog() == this) gCapture->releaseCapture();
    controls_.clear();
    if (window_ != nullptr) {
        // Hiding can send events to the window; with dlg null, its draw and handle no longer reach
        // the dialog being destroyed.
        window_->dlg = nullptr;
        window_->hide();
        Fl::delete_widget(window_);
        // The program may not look at the display again for a while (between jobs):
        // the window must vanish now.
        Fl::flush();
    }
}

bool DialogImpl::build() {
    // The template's font, drawn with DejaVu Sans: points at 96 pixels per inch.
    font_.face = tpl_.fontName.empty() ? "System" : tpl_.fontName;
    int points = (tpl_.style & ds::SetFont) && tpl_.pointSize > 0 ? tpl_.pointSize : 10;
    // Rounds to the nearest pixel: 8 points give (768 + 36) / 72 = 11.
    font_.pixelHeight = (points * 96 + 36) / 72;
    fl_font(FontOf(font_), SizeOf(font_));
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int total = static_cast<int>(fl_width(alphabet) + 0.5);
    // Average width of the 52 letters, rounded: a total of 364 gives 364 / 26 = 14, then 15 / 2 =
    // 7. mapDialogRect scales by it, so it is set before the first rectangle is mapped.
    base_ = {(total / 26 + 1) / 2, fl_height()};

    bool framed = !hasCaption() && (tpl_.style & (ws::Border | ws::DlgFrame | ds::ModalFrame)) != 0;
    border_ = framed ? 1 : 0;
    Rect client = mapDialogRect({tpl_.x, tpl_.y, tpl_.cx, tpl_.cy});
    window_ = new DialogWindow(this, client.w + 2 * border_, client.h + 2 * border_);
    window_->resizable(nullptr);   // controls keep their places when the window grows
    if (!hasCaption()) window_->clear_border();
    xclass_ = tpl_.name.empty() ? "wxr" : tpl_.name;
    window_->xclass(xclass_.c_str());
    setCaption(tpl_.caption);
    window_->callback([](Fl_Widget*, void* d) { auto* dlg = static_cast<DialogImpl*>(d); dlg->handler().command(*dlg, kIdCancel, 0); }, this);
    window_->begin();
    for (const auto& item : tpl_.items) {
        auto c = std::make_unique<ControlImpl>(*this, item, KindOf(item.className));
        c->build(mapDialogRect({item.x, item.y, item.cx, item.cy}), font_);
        controls_.push_back(std::move(c));
    }
    window_->end();
    // Runs with all controls in place but still inside CreateDialog, so the handler gets the
    // dialog before the caller has its pointer.
    handler_.initDialog(*this);
    if (tpl_.style & ws::Visible) show();
    return true;
}

// Searches from the last control to the first, as later ones lie on top. Disabled custom controls
// without a behaviour, and classes marked disabledAtCreation, act as background: the topmost one
// is returned only if no other control contains the point.
ControlImpl* DialogImpl::controlAt(Point p) {
    ControlImpl* panel = nullptr;
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        ControlImpl* c = it->get();
        if (!c->visible() || !c->rect().contains(p)) continue;
        if (c->kind() == Kind::Custom && (c->style() & ws::Disabled) && c->behavior() == nullptr) {
            if (panel == nullptr) panel = c;
            continue;
        }
        auto cls = Classes().find(Lower(c->className()));
        if (cls != Classes().end() && cls->second.disabledAtCreation) {
            if (panel == nullptr) panel = c;
            continue;
        }
        return c;
    }
    return panel;
}

// Decides what Enter means: a focused push button wins, then the first enabled default button,
// then kIdOk even if no control has that id.
int DialogImpl::defaultCommand() {
    for (auto& c : controls_)
        if (c->kind() == Kind::Button && c->hasFocus() && ((c->style() & bs::KindMask) <= bs::DefPushButton))
            return c->id();
    for (auto& c : controls_)
        if (c->isDefault() && c->enabled()) return c->id();
    return kIdOk;
}

namespace {

// Whether the control can take the focus now: shown in the window's present form
// (a collapsed window leaves the controls past its edge out), enabled, of a kind
// that takes the focus.
bool CanFocus(const ControlImpl& c, Rect client) {
    Fl_Widget* w = c.widget();
    if (w == nullptr || !w->visible_r() || !w->active_r() || !w->visible_focus()) return false;
    Rect r = c.rect();
    return r.x < client.right() && r.right() > client.x && r.y < client.bottom() && r.bottom() > client.y;
}

}  // namespace

void DialogImpl::tabFocus(bool backward) {
    int n = static_cast<int>(controls_.size());
    if (n == 0) return;
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (controls_[static_cast<std::size_t>(i)]->hasFocus()) at = i;
    Rect client = clientRect();
    for (int step = 1; step <= n; ++step) {
        int i = at < 0 ? (backward ? n - step : step - 1) : ((at + (backward ? -step : step)) % n + n) % n;
        ControlImpl& c = *controls_[static_cast<std::size_t>(i)];
        if ((c.style() & ws::TabStop) && CanFocus(c, client)) {
            c.focus();
            if (c.kind() == Kind::Edit) c.selectText();
            return;
        }
    }
}

void DialogImpl::arrowFocus(bool backward) {
    int n = static_cast<int>(controls_.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (controls_[static_cast<std::size_t>(i)]->hasFocus()) at = i;
    if (at < 0) return;
    ControlImpl& focused = *controls_[static_cast<std::size_t>(at)];
    if (focused.kind() == Kind::Combo) {
        // A closed drop-down list: the arrows choose the entry before or after.
        int sel = focused.currentSelection(), entries = focused.count();
        if (entries == 0) return;
        int next = std::clamp(sel + (backward ? -1 : 1), 0, entries - 1);
        if (next != sel) {
            focused.setCurrentSelection(next);
            focused.notify(cbn::SelChange);
        }
        return;
    }
    if (focused.kind() != Kind::Button) return;
    // The group: from the control with the group style before it up to the next one.
    int first = at;
    while (first > 0 && !(controls_[static_cast<std::size_t>(first)]->style() & ws::Group)) --first;
    int last = at + 1;
    while (last < n && !(controls_[static_cast<std::size_t>(last)]->style() & ws::Group)) ++last;
    int size = last - first;
    Rect client = clientRect();
    for (int step = 1; step < size; ++step) {
        int i = first + ((at - first + (backward ? -step : step)) % size + size) % size;
        ControlImpl& c = *controls_[static_cast<std::size_t>(i)];
        if (c.kind() == Kind::Button && CanFocus(c, client)) {
            c.focus();
            return;
        }
    }
}

void DialogImpl::show() {
    bool was = window_->shown() && window_->visible();
    window_->show();
    if (was) return;
    // Drawn before the caller goes on: a job may not look at the display again for a
    // while. The server maps the window, its first expose is served here.
    Fl::flush();
    XSync(fl_display, False);
    pumpPending();
}

int DialogImpl::runModal() {
    ended_ = false;
    window_->set_modal();
    show();
    while (!ended_ && window_->shown()) Fl::wait(0.1);
    window_->hide();
    Fl::flush();
    // A window that went away without an answer (destroyed by another client) is Cancel.
    return ended_ ? result_ : kIdCancel;
}

void DialogImpl::pumpPending() {
    SetPumpFilter(window_);
    Fl::check();
    SetPumpFilter(nullptr);
}

void DialogImpl::setTimer(int timerId, int milliseconds) {
    killTimer(timerId);
    auto t = std::make_unique<TimerRec>();
    t->dialog = this;
    t->id = timerId;
    // At least one millisecond: 0 becomes 0.001 seconds, 250 becomes 0.25.
    t->seconds = std::max(1, milliseconds) / 1000.0;
    Fl::add_timeout(t->seconds, TimerFired, t.get());
    timers_.push_back(std::move(t));
}

void DialogImpl::killTimer(int timerId) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if ((*it)->id == timerId) {
            // FLTK finds the timeout by callback and record address, so it is removed before the
            // record is freed; timers with other ids keep running.
            Fl::remove_timeout(TimerFired, it->get());
            timers_.erase(it);
            return;
        }
}

void DialogWindow::draw() {
    if (dlg == nullptr || !dlg->redrawOn()) return;
    int b = dlg->border();
    // Damage limited to children repaints just the damaged ones; anything more redraws the
    // background and then every child over it.
    if (damage() & ~FL_DAMAGE_CHILD) {
        {
            // The inner block ends this context, and with it the clip to the client area, before
            // the frame is drawn outside that area.
            FlDrawContext dc(b, b, w() - 2 * b, h() - 2 * b, dlg->font());
            dlg->handler().eraseBackground(*dlg, dc);
        }
        if (b > 0) {
            FlDrawContext frame(0, 0, w(), h(), dlg->font());
            frame.frameRect({0, 0, w(), h()}, kBlack);
        }
        for (int k = 0; k < children(); ++k) draw_child(*child(k));
    } else {
        for (int k = 0; k < children(); ++k) update_child(*child(k));
    }
}

int DialogWindow::handle(int e) {
    if (dlg == nullptr) return Fl_Double_Window::handle(e);
    // A control that holds the capture gets every mouse event.
    if (gCapture != nullptr && &gCapture->dialog() == dlg &&
        (e == FL_PUSH || e == FL_DRAG || e == FL_RELEASE || e == FL_MOVE))
        return gCapture->widget()->handle(e);
    int b = dlg->border();
    if (e == FL_PUSH || e == FL_RELEASE || e == FL_MOVE) {
        MouseEvent m = CurrentMouse(e, b, b);
        Point p = m.pos;
        ControlImpl* under = dlg->controlAt(p);
        if (under != nullptr) {
            Rect r = under->rect();
            m.pos = {p.x - r.x, p.y - r.y};
        }
        if ((e != FL_MOVE || under == nullptr) && dlg->handler().mouse(*dlg, under, m)) return 1;
    }
    if (e == FL_KEYBOARD) {
        int key = Fl::event_key();
        if (key == FL_Escape) {
            dlg->handler().command(*dlg, kIdCancel, 0);
            return 1;
        }
        if (key == FL_Enter || key == FL_KP_Enter) {
            Fl_Widget* f = Fl::focus();
            auto* ed = dynamic_cast<Fl_Input*>(f);
            if (ed == nullptr || ed->input_type() != FL_MULTILINE_INPUT) {
                dlg->handler().command(*dlg, dlg->defaultCommand(), 0);
                return 1;
            }
        }
        if (key == FL_F + 1) {
            dlg->handler().helpRequest(*dlg);
            return 1;
        }
        // The dialog's own keyboard walk, in template order; FLTK's would visit every
        // widget that takes the focus, tab stop or not, shown in the window's form or not.
        if (key == FL_Tab && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) {
            dlg->tabFocus((Fl::event_state() & FL_SHIFT) != 0);
            return 1;
        }
        if (key == FL_Up || key == FL_Down || key == FL_Left || key == FL_Right) {
            dlg->arrowFocus(key == FL_Up || key == FL_Left);
            return 1;
        }
    }
    if (e == FL_SHORTCUT && Fl::event_key() == FL_Escape) {
        dlg->handler().command(*dlg, kIdCancel, 0);
        return 1;
    }
    if (e == FL_FOCUS) dlg->handler().activate(*dlg, true);
    if (e == FL_UNFOCUS) dlg->handler().activate(*dlg, false);
    return Fl_Double_Window::handle(e);
}

}  // namespace parts

Dialog* CreateDialog(const DialogTemplate& t, DialogHandler& handler) {
    if (!EnsureDisplay()) return nullptr;
    auto d = std::make_unique<parts::DialogImpl>(t, handler);
    if (!d->build()) return nullptr;
    return d.release();
}

void RegisterControlClass(const std::string& name, const ControlClass& cls) {
    parts::Classes()[parts::Lower(name)] = cls;
}

}  // namespace fltk
}  // namespace wxr::screen
