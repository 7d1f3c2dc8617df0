// FLTK backend: the controls of the dialogs (buttons, statics, edits, lists, combo boxes).
#include "platform/screen/fltk_dialog_parts.h"

namespace wxr::screen::fltk::parts {

// The registry of custom window classes, made on first use so that a registration during static
// start-up finds it ready. KindOf and build lowercase the class name before they look at it, so a
// key holding capitals would never be found by build.
std::map<std::string, ControlClass>& Classes() {
    static std::map<std::string, ControlClass> classes;
    return classes;
}

// The one control that holds the mouse capture, or nullptr. It does not own the control:
// setCapture and releaseCapture change it together with Fl::grab, and the destructor lets go of it
// so that it never points at a destroyed control.
ControlImpl* gCapture = nullptr;

// The name is lowercased first, so the case a template used does not matter. Whatever matches no
// standard class becomes Kind::Custom, registered or not; build looks the name up in Classes()
// later.
Kind KindOf(const std::string& cls) {
    std::string l = Lower(cls);
    if (l == kButtonClass) return Kind::Button;
    if (l == kStaticClass) return Kind::Static;
    if (l == kEditClass) return Kind::Edit;
    if (l == kListBoxClass) return Kind::List;
    if (l == kComboBoxClass) return Kind::Combo;
    if (l == kScrollBarClass) return Kind::ScrollBar;
    return Kind::Custom;
}

namespace {

// Fl_Menu_::add reads '/' as a submenu, '&' as a shortcut mark, '\' as an escape and a leading '_'
// as a divider. An entry "a/b" is passed as "a\/b"; unescaped it would become a submenu with an
// item inside, and its position would no longer match comboTexts_.
std::string MenuEscape(std::string_view s) {
    std::string r;
    for (char c : s) {
        if (c == '/' || c == '\\' || c == '&' || c == '_') r += '\\';
        r += c;
    }
    return r;
}

}  // namespace

ControlImpl::~ControlImpl() {
    if (gCapture == this) releaseCapture();
    // FLTK holds raw pointers to the timer records, which are freed with timers_, so each timeout
    // is withdrawn before that happens.
    for (auto& t : timers_) Fl::remove_timeout(TimerFired, t.get());
    if (widget_ != nullptr) {
        // The widget is not deleted here and may still get events. These widget kinds test ctl for
        // null before they use it, so clearing it cuts them off from the control.
        if (auto* p = dynamic_cast<PaintWidget*>(widget_)) p->ctl = nullptr;
        if (auto* l = dynamic_cast<ListWidget*>(widget_)) l->ctl = nullptr;
        if (auto* e = dynamic_cast<EditWidget*>(widget_)) e->ctl = nullptr;
        // The combo and edit callbacks carry this control as their data, so the pointer is taken
        // off the widget before the control goes.
        widget_->callback(static_cast<Fl_Callback*>(nullptr), nullptr);
    }
}

Dialog& ControlImpl::dialog() { return dlg_; }

namespace {

// Tells a new selection from typed text by comparing with the last index reported. After entry 2
// was picked in a combo with an edit line, typing a letter makes currentSelection give -1, so
// SelChange is sent once; the next letter finds -1 again and sends EditChange.
void ComboCallback(Fl_Widget*, void* data) {
    auto* c = static_cast<ControlImpl*>(data);
    int sel = c->currentSelection();
    if (sel != c->lastComboIndex) {
        c->lastComboIndex = sel;
        c->notify(cbn::SelChange);
    } else {
        c->notify(cbn::EditChange);
    }
}

void EditCallback(Fl_Widget*, void* data) { static_cast<ControlImpl*>(data)->notify(en::Change); }

}  // namespace

// Makes the FLTK widget for the control. r is in client pixels, while widgets are placed in the
// window including the dialog's border: with a border of 3, x 10 becomes 13, and rect() subtracts
// it again. Most other methods use widget_ without a test, so this must have run before them.
void ControlImpl::build(Rect r, const TextFont& font) {
    int b = dlg_.border();
    int x = r.x + b, y = r.y + b;
    Fl_Font f = FontOf(font);
    int size = SizeOf(font);
    switch (kind_) {
    case Kind::Edit: {
        auto* e = new EditWidget(this, x, y, r.w, r.h);
        if (item_.style & es::Multiline) e->type(FL_MULTILINE_INPUT);
        if (item_.style & es::ReadOnly) e->readonly(1);
        e->box(FL_BORDER_BOX);
        e->textfont(f);
        e->textsize(size);
        e->value(item_.text.c_str());
        e->when(FL_WHEN_CHANGED);
        e->callback(EditCallback, this);
        widget_ = e;
        break;
    }
    case Kind::List: {
        auto* l = new ListWidget(this, x, y, r.w, r.h);
        l->textfont(f);
        l->textsize(size);
        // fl_height() answers for the font set last, so the list's font is selected first; the two
        // extra pixels keep the lines apart.
        fl_font(f, size);
        l->itemHeight = fl_height() + 2;
        widget_ = l;
        break;
    }
    case Kind::Combo: {
        // A closed combo box is as tall as its edit line; the template height is the
        // height with the list open.
        int h = std::min(r.h, size + 10);
        // Only the drop-down list kind lacks an edit line and becomes an Fl_Choice; the other
        // kinds become an Fl_Input_Choice. Later methods tell the two apart by a dynamic_cast of
        // widget_, not by looking at the style again.
        if ((item_.style & cbs::KindMask) == cbs::DropDownList) {
            auto* c = new ChoiceWidget(this, x, y, r.w, h);
            c->textfont(f);
            c->textsize(size);
            c->box(FL_BORDER_BOX);
            c->down_box(FL_BORDER_BOX);
            c->color(FL_WHITE);
            c->callback(ComboCallback, this);
            c->when(FL_WHEN_CHANGED);
            widget_ = c;
        } else {
            auto* c = new Fl_Input_Choice(x, y, r.w, h);
            c->textfont(f);
            c->textsize(size);
            c->input()->box(FL_BORDER_BOX);
            c->callback(ComboCallback, this);
            c->when(FL_WHEN_CHANGED);
            widget_ = c;
        }
        break;
    }
    case Kind::ScrollBar:
        widget_ = new Fl_Scrollbar(x, y, r.w, r.h);
        break;
    case Kind::Button:
    case Kind::Static:
    case Kind::Custom:
        widget_ = new PaintWidget(this, x, y, r.w, r.h);
        break;
    }
    widget_->labelfont(f);
    widget_->labelsize(size);
    bool takesFocus = kind_ == Kind::Button || kind_ == Kind::Edit || kind_ == Kind::List || kind_ == Kind::Combo;
    if (kind_ == Kind::Custom) {
        // A class must be registered before the dialog is made to have any effect here. An
        // unregistered one takes no focus and gets no behaviour. The Disabled bit is added to the
        // style now because the widget is deactivated from that bit further down.
        auto it = Classes().find(Lower(item_.className));
        if (it != Classes().end()) {
            takesFocus = !it->second.isStatic;
            if (it->second.disabledAtCreation) item_.style |= ws::Disabled;
        }
    }
    if (kind_ == Kind::Button && (item_.style & bs::KindMask) == bs::GroupBox) takesFocus = false;
    widget_->visible_focus(takesFocus ? 1 : 0);
    if (!(item_.style & ws::Visible)) widget_->hide();
    if (item_.style & ws::Disabled) widget_->deactivate();
    // The factory runs last, when widget_ exists and its state is set, because it receives this
    // control and may ask for its rectangle, which would go through a null widget_ any earlier.
    if (kind_ == Kind::Custom) {
        auto it = Classes().find(Lower(item_.className));
        if (it != Classes().end() && it->second.make) behavior_ = it->second.make(*this);
    }
}

void ControlImpl::notify(int code) { dlg_.handler().command(dlg_, item_.id, code); }

// The action of a button, for the mouse and the space bar alike. Automatic kinds change their own
// mark first: a check box swaps 0 and 1, a three-state box goes 0, 1, 2, 0. Other kinds only
// notify, and their mark is left to the handler.
void ControlImpl::click() {
    std::uint32_t kind = item_.style & bs::KindMask;
    if (kind == bs::AutoCheckBox) setChecked(checked_ ? 0 : 1);
    if (kind == bs::Auto3State) setChecked((checked_ + 1) % 3);
    if (kind == bs::AutoRadioButton) {
        // The other automatic radio buttons of the group lose their mark.
        auto all = dlg_.controls();
        auto self = std::find(all.begin(), all.end(), static_cast<Control*>(this));
        auto first = self;
        while (first != all.begin() && !((*first)->style() & ws::Group)) --first;
        // The group runs from the nearest control at or before this one with ws::Group up to the
        // next control that has it. With A (Group), B, C, D (Group), a click on C starts at A,
        // clears A and B where they are automatic radio buttons, and stops at D. This relies on
        // controls() giving template order.
        for (auto it = first; it != all.end(); ++it) {
            if (it != first && ((*it)->style() & ws::Group)) break;
            auto* c = static_cast<ControlImpl*>(*it);
            if (c != this && c->kind() == Kind::Button && (c->style() & bs::KindMask) == bs::AutoRadioButton)
                c->setChecked(0);
        }
        setChecked(1);
    }
    // Sent after all marks are settled, so the handler reads the new state, and as the last step,
    // so nothing here touches the control after the handler has run.
    notify(bn::Clicked);
}

Rect ControlImpl::rect() const {
    int b = dlg_.border();
    return {widget_->x() - b, widget_->y() - b, widget_->w(), widget_->h()};
}

void ControlImpl::setRect(Rect r) {
    int b = dlg_.border();
    widget_->resize(r.x + b, r.y + b, r.w, r.h);
    // The panel edges and the face under the old place come from the dialog's erase.
    dlg_.redraw();
}

std::string ControlImpl::text() const {
    switch (kind_) {
    case Kind::Edit: return static_cast<EditWidget*>(widget_)->value();
    case Kind::Combo:
        if (auto* ic = dynamic_cast<Fl_Input_Choice*>(widget_)) return ic->value() ? ic->value() : "";
        // The text comes from comboTexts_ and not from the menu, whose labels were added in
        // escaped form.
        return currentSelection() >= 0 ? comboTexts_[currentSelection()] : std::string();
    default: return item_.text;
    }
}

void ControlImpl::setText(std::string_view text) {
    std::string t(text);
    switch (kind_) {
    case Kind::Edit:
        static_cast<EditWidget*>(widget_)->value(t.c_str());
        // Setting the value of an FLTK input from code does not run its callback, so the change is
        // reported by hand. A handler that sets the text of the same field in answer to en::Change
        // is therefore called again.
        notify(en::Change);
        break;
    case Kind::Combo:
        if (auto* ic = dynamic_cast<Fl_Input_Choice*>(widget_)) ic->value(t.c_str());
        break;
    default:
        item_.text = t;
        redraw();
        break;
    }
}

void ControlImpl::enable(bool on) {
    if (on) widget_->activate();
    else widget_->deactivate();
    redraw();
}

void ControlImpl::show(bool on) {
    if (on) widget_->show();
    else widget_->hide();
    dlg_.redraw();
}

bool ControlImpl::hasFocus() const {
    Fl_Widget* f = Fl::focus();
    // In a combo box with an edit line the focus lies on the inner input, a child of widget_, so
    // comparing with widget_ alone would miss it.
    return f != nullptr && (f == widget_ || f->inside(widget_));
}

void ControlImpl::focus() {
    if (auto* ic = dynamic_cast<Fl_Input_Choice*>(widget_)) ic->input()->take_focus();
    else widget_->take_focus();
    redraw();
}

void ControlImpl::redraw() {
    if (widget_ == nullptr) return;
    // Statics and panels are transparent over the face: the dialog repaints under them.
    if (kind_ == Kind::Static || kind_ == Kind::Custom) dlg_.window()->damage(FL_DAMAGE_ALL, widget_->x(), widget_->y(), widget_->w(), widget_->h());
    widget_->redraw();
}

// Only the plain and the default push button are swapped. Both are values of the same kind field,
// so setting the default kind on a check box or an owner-drawn button would wipe out what it is;
// those keep their style.
void ControlImpl::setDefault(bool on) {
    if (kind_ != Kind::Button) return;
    std::uint32_t k = item_.style & bs::KindMask;
    if (on && k == bs::PushButton) item_.style = (item_.style & ~bs::KindMask) | bs::DefPushButton;
    if (!on && k == bs::DefPushButton) item_.style = (item_.style & ~bs::KindMask) | bs::PushButton;
    redraw();
}

// Killing the old timer first keeps at most one record per id, which killTimer relies on when it
// stops at the first match. A period of 0 or less becomes 1 ms.
void ControlImpl::setTimer(int timerId, int milliseconds) {
    killTimer(timerId);
    auto t = std::make_unique<TimerRec>();
    t->control = this;
    t->id = timerId;
    t->seconds = std::max(1, milliseconds) / 1000.0;
    // FLTK keeps this raw pointer. The record is held by a unique_ptr, so its address stays the
    // same when timers_ grows.
    Fl::add_timeout(t->seconds, TimerFired, t.get());
    timers_.push_back(std::move(t));
}

void ControlImpl::killTimer(int timerId) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if ((*it)->id == timerId) {
            // The timeout is removed before the record is erased; the other way round FLTK would
            // be left with a pointer to freed memory.
            Fl::remove_timeout(TimerFired, it->get());
            timers_.erase(it);
            return;
        }
}

void ControlImpl::timerFired(int id) {
    if (behavior_) behavior_->timer(*this, id);
}

void ControlImpl::setCapture() {
    // The former holder releases first, since its release ends the FLTK grab; done after the new
    // grab, it would cancel that one.
    if (gCapture != nullptr && gCapture != this) gCapture->releaseCapture();
    gCapture = this;
    Fl::grab(dlg_.window());
}

void ControlImpl::releaseCapture() {
    // A release from a control that no longer holds the capture is ignored, so it cannot end the
    // grab of the control that took over.
    if (gCapture != this) return;
    gCapture = nullptr;
    Fl::grab(nullptr);
}

void ControlImpl::rebuildMenu() {
    auto* m = dynamic_cast<Fl_Menu_*>(widget_);
    if (auto* ic = dynamic_cast<Fl_Input_Choice*>(widget_)) m = ic->menubutton();
    if (m == nullptr) return;
    // The selection is read before clear() loses it and is put back by position, not by text. With
    // three entries and the last (2) selected, deleting one leaves two entries, 2 is out of range,
    // and nothing is selected.
    int sel = m->value();
    m->clear();
    for (const auto& t : comboTexts_) m->add(MenuEscape(t).c_str());
    if (sel >= 0 && sel < static_cast<int>(comboTexts_.size())) m->value(sel);
    widget_->redraw();
}

// In a sorted list or combo box the item goes after every leading item not greater than it,
// ignoring case, so equal texts keep the order in which they were added: "ALPHA" added to "Alpha",
// "beta" lands at 1. The search trusts the items to be in order already.
int ControlImpl::addString(std::string_view text, std::intptr_t data) {
    bool sorted = kind_ == Kind::List ? (item_.style & lbs::Sort) != 0 : (item_.style & cbs::Sort) != 0;
    int at = count();
    if (sorted) {
        at = 0;
        while (at < count() && Lower(itemText(at)) <= Lower(text)) ++at;
    }
    return insertString(at, text, data);
}

// An index outside 0 to count() appends, so callers must use the returned position and not the one
// they asked for. Controls that are neither list nor combo box give -1. comboTexts_ and comboData_
// run in parallel and must change together.
int ControlImpl::insertString(int index, std::string_view text, std::intptr_t data) {
    int n = count();
    if (index < 0 || index > n) index = n;
    if (auto* l = list()) {
        auto it = std::make_unique<ListItem>();
        it->text = std::string(text);
        it->data = data;
        l->insertItem(index, std::move(it));
        return index;
    }
    if (kind_ == Kind::Combo) {
        comboTexts_.insert(comboTexts_.begin() + index, std::string(text));
        comboData_.insert(comboData_.begin() + index, data);
        rebuildMenu();
        return index;
    }
    return -1;
}

void ControlImpl::deleteString(int index) {
    if (index < 0 || index >= count()) return;
    if (auto* l = list()) {
        l->eraseItem(index);
    } else if (kind_ == Kind::Combo) {
        comboTexts_.erase(comboTexts_.begin() + index);
        comboData_.erase(comboData_.begin() + index);
        rebuildMenu();
    }
}

void ControlImpl::resetContent() {
    if (auto* l = list()) {
        l->clearItems();
    } else if (kind_ == Kind::Combo) {
        comboTexts_.clear();
        comboData_.clear();
        // Without this, an old index of 0 would make a pick of the first new entry look unchanged,
        // and ComboCallback would send EditChange in place of SelChange.
        lastComboIndex = -1;
        rebuildMenu();
        if (auto* ic = dynamic_cast<Fl_Input_Choice*>(widget_)) ic->value("");
    }
}

int ControlImpl::count() const {
    if (auto* l = list()) return static_cast<int>(l->items.size());
    if (kind_ == Kind::Combo) return static_cast<int>(comboTexts_.size());
    return 0;
}

int ControlImpl::currentSelection() const {
    if (auto* l = list()) return l->selectedIndex();
    if (auto* c = dynamic_cast<Fl_Choice*>(widget_)) return c->value();
    if (auto* ic = dynamic_cast<Fl_Input_Choice*>(widget_)) {
        int v = ic->menubutton()->value();
        // The menu remembers the last entry picked even when the person types over it, so it
        // counts only while the edit line still holds that text: with "abc" picked and the line
        // changed to "abcd" the answer is -1.
        return v >= 0 && v < count() && comboTexts_[v] == (ic->value() ? ic->value() : "") ? v : -1;
    }
    return -1;
}

// Selecting from code sends no notification. An index out of range clears the selection, or the
// edit line of a combo box that has one. lastComboIndex is brought up to date so that the next
// callback compares with what was set here.
void ControlImpl::setCurrentSelection(int index) {
    if (auto* l = list()) {
        l->selectIndex(index);
    } else if (auto* c = dynamic_cast<Fl_Choice*>(widget_)) {
        if (index >= 0 && index < count()) c->value(index);
        else c->value(-1);
        lastComboIndex = currentSelection();
        c->redraw();
    } else if (auto* ic = dynamic_cast<Fl_Input_Choice*>(widget_)) {
        if (index >= 0 && index < count()) {
            ic->menubutton()->value(index);
            ic->value(comboTexts_[index].c_str());
        } else {
            ic->value("");
        }
        lastComboIndex = currentSelection();
    }
}

std::string ControlImpl::itemText(int index) const {
    // count() is 0 for controls without items, so this test also keeps them from reaching the
    // combo vectors below.
    if (index < 0 || index >= count()) return {};
    if (auto* l = list()) return l->items[index]->text;
    return comboTexts_[index];
}

std::intptr_t ControlImpl::itemData(int index) const {
    // The answer for a bad index, -1, can also be a stored value, so a caller that stores -1 must
    // check the index itself.
    if (index < 0 || index >= count()) return -1;
    if (auto* l = list()) return l->items[index]->data;
    return comboData_[index];
}

void ControlImpl::setItemData(int index, std::intptr_t data) {
    if (index < 0 || index >= count()) return;
    if (auto* l = list()) l->items[index]->data = data;
    else comboData_[index] = data;
}

// Starts with the item following after and wraps round, trying that item last: with 4 items and
// after 2 the order is 3, 0, 1, 2, and with after -1 it is 0 to 3. An empty list skips the loop,
// so there is no division by zero. An empty prefix matches the first item tried.
int ControlImpl::findString(int after, std::string_view prefix) const {
    std::string p = Lower(prefix);
    int n = count();
    for (int k = 1; k <= n; ++k) {
        int i = ((after < 0 ? -1 : after) + k) % n;
        if (Lower(itemText(i)).compare(0, p.size(), p) == 0) return i;
    }
    return -1;
}

int ControlImpl::itemHeight() const {
    if (auto* l = list()) return l->itemHeight;
    return widget_->h();
}

void ControlImpl::setItemHeight(int pixels) {
    if (auto* l = list()) {
        // The browser measures its lines anew; the selection stays where it was.
        int sel = l->selectedIndex();
        l->itemHeight = std::max(1, pixels);
        l->relayout();
        l->selectIndex(sel);
        l->redraw();
    }
}

int ControlImpl::topIndex() const {
    auto* l = list();
    if (l == nullptr || l->items.empty()) return 0;
    void* top = l->topItem();
    // The index stored in the item saves a search through the list; it is right only because
    // ListWidget renumbers after each insertion and removal.
    return top ? static_cast<ListItem*>(top)->index : 0;
}

void ControlImpl::setTopIndex(int index) {
    auto* l = list();
    if (l == nullptr || index < 0 || index >= count()) return;
    int pixels = 0;
    // The browser scrolls by pixels, so the position is the height of all items above the wanted
    // one. Variable items are measured one by one, through the handler; otherwise item 5 at 16
    // pixels each gives 80.
    if (item_.style & lbs::OwnerDrawVariable) {
        for (int i = 0; i < index; ++i) pixels += l->item_height(l->items[i].get());
    } else {
        pixels = index * l->itemHeight;
    }
    l->position(pixels);
}

void ControlImpl::limitText(int characters) {
    if (auto* e = dynamic_cast<EditWidget*>(widget_)) e->maximum_size(characters);
    if (auto* ic = dynamic_cast<Fl_Input_Choice*>(widget_)) ic->input()->maximum_size(characters);
}

void ControlImpl::selectText() {
    Fl_Input_* in = dynamic_cast<EditWidget*>(widget_);
    if (auto* ic = dynamic_cast<Fl_Input_Choice*>(widget_)) in = ic->input();
    // The cursor goes to the end and the mark to 0; the text between them is the selection.
    if (in != nullptr) in->position(in->size(), 0);
}

void ControlImpl::paintStandard(DrawContext& dc) {
    ControlColors colors = dlg_.handler().controlColors(dlg_, *this);
    Rect all{0, 0, dc.width(), dc.height()};
    if (kind_ == Kind::Static) {
        std::uint32_t k = item_.style & ss::KindMask;
        dc.fillRect(all, colors.background);
        TextAlign a = k == ss::Center ? TextAlign::Center : k == ss::Right ? TextAlign::Right : TextAlign::Left;
        // Static kinds other than left, centred and right are drawn as a single line at the left.
        bool wrap = k == ss::Left || k == ss::Center || k == ss::Right;
        dc.drawTextBox(all, item_.text, colors.text, a, wrap, false);
        return;
    }
    if (kind_ != Kind::Button) return;
    std::uint32_t k = item_.style & bs::KindMask;
    // Owner-drawn buttons return before any face is filled, so the handler has to paint the whole
    // rectangle. A button has no list items, hence item 0.
    if (k == bs::OwnerDraw) {
        DrawItemInfo info;
        info.control = this;
        info.item = 0;
        info.rect = all;
        info.selected = pressed_;
        info.focused = hasFocus();
        info.disabled = !enabled();
        dlg_.handler().drawItem(dlg_, info, dc);
        return;
    }
    // The plain look of buttons in dialogs of other classes.
    dc.fillRect(all, kLightGrey);
    if (k == bs::PushButton || k == bs::DefPushButton || k == bs::UserButton) {
        dc.frameRect(all, kBlack);
        dc.drawTextBox({pressed_ ? 1 : 0, pressed_ ? 1 : 0, all.w, all.h}, item_.text, colors.text, TextAlign::Center,
                       false, true);
    } else if (k == bs::GroupBox) {
        // The frame begins half a text line down so that the title straddles its top edge: with a
        // line of 16 and a height of 100 it starts at y 8 and is 92 high.
        dc.frameRect({0, dc.lineHeight() / 2, all.w, all.h - dc.lineHeight() / 2}, kGrey);
        dc.drawText(8, 0, item_.text, colors.text);
    } else {
        // The box is at most 13 pixels and centred in height: in a control 20 high it starts at y
        // 3, and its mark is a 7 pixel square inset by 3. States 1 and 2 look the same.
        int box = std::min(13, all.h);
        int by = (all.h - box) / 2;
        dc.fillRect({0, by, box, box}, kWhite);
        dc.frameRect({0, by, box, box}, kBlack);
        if (checked_) dc.fillRect({3, by + 3, box - 6, box - 6}, kBlack);
        dc.drawTextBox({box + 4, 0, all.w - box - 4, all.h}, item_.text, colors.text, TextAlign::Left, false, true);
    }
}

void PaintWidget::draw() {
    if (ctl == nullptr) return;
    FlDrawContext dc(x(), y(), w(), h(), ctl->dialog().font());
    if (ctl->behavior() != nullptr) ctl->behavior()->paint(*ctl, dc);
    else ctl->paintStandard(dc);
}

int PaintWidget::handle(int e) {
    if (ctl == nullptr) return 0;
    // Taken before the behaviour runs, since the control may be gone by the time it is compared
    // below.
    Kind kind = ctl->kind();
    switch (e) {
    case FL_FOCUS:
    case FL_UNFOCUS:
        if (!visible_focus()) return 0;
        ctl->redraw();
        return 1;
    case FL_ENTER:
    case FL_LEAVE:
        // FLTK sends moves to a widget only after it accepted FL_ENTER, so behaviours and buttons
        // must answer 1 here.
        return ctl->behavior() != nullptr || kind == Kind::Button ? 1 : 0;
    case FL_PUSH:
    case FL_DRAG:
    case FL_RELEASE:
    case FL_MOVE: {
        MouseEvent m = CurrentMouse(e, x(), y());
        if (ctl->behavior() != nullptr && ctl->behavior()->mouse(*ctl, m)) return 1;
        // The behaviour may have destroyed the control, whose destructor clears ctl; it is tested
        // again before the standard button handling uses it.
        if (ctl == nullptr || kind != Kind::Button) return 0;
        std::uint32_t k = ctl->style() & bs::KindMask;
        if (k == bs::GroupBox) return 0;
        bool inside = Fl::event_inside(this) != 0;
        if (e == FL_PUSH) {
            if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
            if (visible_focus()) take_focus();
            ctl->setPressed(true);
            return 1;
        }
        if (e == FL_DRAG) {
            ctl->setPressed(inside);
            return 1;
        }
        if (e == FL_RELEASE) {
            // The pressed state follows the pointer during a drag, so releasing outside cancels
            // the click. It is read before it is reset, and reset before click(), because the
            // handler may run a long time or destroy the control.
            bool was = ctl->pressed();
            ctl->setPressed(false);
            if (was && inside) ctl->click();
            return 1;
        }
        return 0;
    }
    case FL_KEYBOARD:
        if (kind == Kind::Button && Fl::event_key() == ' ') {
            ctl->click();
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

// --- lists -----------------------------------------------------------------------

int ListWidget::item_height(void* p) const {
    // Called by the browser and by setTopIndex. An answer of 0 or less from the handler falls back
    // to the common item height.
    if (ctl != nullptr && (ctl->style() & lbs::OwnerDrawVariable)) {
        int h = ctl->dialog().handler().measureItem(ctl->dialog(), *ctl, static_cast<ListItem*>(p)->index);
        if (h > 0) return h;
    }
    return itemHeight;
}

void ListWidget::insertItem(int index, std::unique_ptr<ListItem> item) {
    // Both pointers are taken before the insertion: before names the line that is about to move
    // down, and item is empty once moved. Items are held by pointer, so the addresses the browser
    // remembers survive growth of the vector. Appending leaves before null, and the browser needs
    // no notice.
    void* before = index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)].get() : nullptr;
    ListItem* added = item.get();
    items.insert(items.begin() + index, std::move(item));
    renumberFrom(index);
    // The browser keeps its top line and its selection; a line put in before the top
    // line becomes the top line.
    if (before != nullptr) inserting(before, added);
    redraw();
}

void ListWidget::eraseItem(int index) {
    // The browser may hold this item as its top line or selection, so it must be told while the
    // item still exists.
    deleting(items[static_cast<std::size_t>(index)].get());
    items.erase(items.begin() + index);
    renumberFrom(index);
    redraw();
}

void ListWidget::clearItems() {
    items.clear();
    // Makes the browser forget its pointers to the items just freed before it draws again.
    new_list();
    redraw();
}

void ListWidget::selectIndex(int index) {
    if (index >= 0 && index < static_cast<int>(items.size())) select_only(items[static_cast<std::size_t>(index)].get(), 0);
    else deselect(0);
}

// Gives the index a key leads to, or -1 for other keys and an empty list, which handle then passes
// on to FLTK. Up and Down without a selection pick the first line shown rather than moving past
// it.
int ListWidget::keyTarget(int key) const {
    int n = static_cast<int>(items.size());
    if (n == 0) return -1;
    int at = selectedIndex();
    // Without a selection the keys start from the first line shown.
    void* t = top();
    int from = at >= 0 ? at : (t != nullptr ? static_cast<ListItem*>(t)->index : 0);
    int X = 0, Y = 0, W = 0, H = 0;
    bbox(X, Y, W, H);
    // A page is one line less than fits, so one line stays in view as context: 100 pixels of 16
    // pixel lines give 6 - 1 = 5, and Page Down from 10 goes to 15. It is at least 1, so the keys
    // still move in a very low list.
    int page = std::max(1, H / std::max(1, itemHeight) - 1);
    switch (key) {
    case FL_Up: return at < 0 ? from : std::max(0, at - 1);
    case FL_Down: return at < 0 ? from : std::min(n - 1, at + 1);
    case FL_Home: return 0;
    case FL_End: return n - 1;
    case FL_Page_Up: return std::max(0, from - page);
    case FL_Page_Down: return std::min(n - 1, from + page);
    default: return -1;
    }
}

void ListWidget::item_draw(void* p, int X, int Y, int W, int H) const {
    auto* it = static_cast<ListItem*>(p);
    if (ctl == nullptr) return;
    bool selected = isSelected(it);
    FlDrawContext dc(X, Y, W, H, ctl->dialog().font());
    if (ctl->style() & (lbs::OwnerDrawFixed | lbs::OwnerDrawVariable)) {
        DrawItemInfo info;
        info.control = ctl;
        info.item = it->index;
        info.data = it->data;
        info.rect = {0, 0, W, H};
        info.selected = selected;
        info.focused = ctl->hasFocus() && selected;
        info.disabled = !active_r();
        ctl->dialog().handler().drawItem(ctl->dialog(), info, dc);
        return;
    }
    Rgb bg = selected ? Rgb{0, 0, 128} : kWhite;
    Rgb fg = selected ? kWhite : (active_r() ? kBlack : kGrey);
    dc.fillRect({0, 0, W, H}, bg);
    dc.drawText(2, (H - dc.lineHeight()) / 2, it->text, fg);
}

int ListWidget::handle(int e) {
    if (ctl == nullptr) return Fl_Browser_::handle(e);
    bool notifies = (ctl->style() & lbs::Notify) != 0;
    // A click gives the list the focus first, with its notification (FLTK's own click
    // would take the focus without telling the list).
    if (e == FL_PUSH && Fl::focus() != this && visible_focus() && Fl::event_inside(this)) {
        take_focus();
        // Taking the focus ran the handler through FL_FOCUS, and it may have destroyed the
        // control; 1 marks the event as used.
        if (ctl == nullptr) return 1;
    }
    int before = selectedIndex();
    int r = 0;
    if (e == FL_KEYBOARD && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) {
        int target = keyTarget(Fl::event_key());
        if (target >= 0) {
            selectIndex(target);
            r = 1;
        } else {
            r = Fl_Browser_::handle(e);
        }
    } else {
        r = Fl_Browser_::handle(e);
    }
    int after = selectedIndex();
    // Comparing the selection before and after covers mouse and keys alike and sends at most one
    // SelChange per event. On a double click that also moves the selection, SelChange comes before
    // DblClk.
    if (after != before && notifies) ctl->notify(lbn::SelChange);
    if (ctl == nullptr) return 1;
    if (e == FL_PUSH && Fl::event_clicks() > 0 && notifies && after >= 0) ctl->notify(lbn::DblClk);
    if (e == FL_FOCUS || e == FL_UNFOCUS) {
        redraw();
        if (notifies) ctl->notify(e == FL_FOCUS ? lbn::SetFocus : lbn::KillFocus);
    }
    return r;
}

void ChoiceWidget::draw() {
    Fl_Choice::draw();
    // FLTK has already drawn the border, arrow and text; the handler then paints over the face.
    // With nothing selected there is no item to hand over, and the FLTK look stays.
    if (ctl == nullptr || !(ctl->style() & (cbs::OwnerDrawFixed | cbs::OwnerDrawVariable)) || value() < 0) return;
    // The face between the border and the arrow, as Fl_Choice lays them out.
    int dx = Fl::box_dx(box()), dy = Fl::box_dy(box());
    int faceH = h() - 2 * dy;
    // The arrow is as wide as the face is high, up to 20. A box 120 by 23 with one-pixel borders
    // has a face height of 21, an arrow of 20 and 120 - 20 - 2 = 98 pixels for the item.
    int arrowW = faceH > 20 ? 20 : faceH;
    int faceW = w() - arrowW - 2 * dx;
    if (faceW <= 0 || faceH <= 0) return;
    FlDrawContext dc(x() + dx, y() + dy, faceW, faceH, ctl->dialog().font());
    DrawItemInfo info;
    info.control = ctl;
    info.item = value();
    info.data = ctl->itemData(value());
    info.rect = {0, 0, faceW, faceH};
    info.focused = Fl::focus() == this;
    info.disabled = !active_r();
    info.comboFace = true;
    ctl->dialog().handler().drawItem(ctl->dialog(), info, dc);
}

int EditWidget::handle(int e) {
    // FLTK handles the event first, so the field's own focus change is done when the handler hears
    // of it. The result is kept in r, and the widget is not touched after the notification.
    int r = Fl_Input::handle(e);
    if (ctl != nullptr && (e == FL_FOCUS || e == FL_UNFOCUS)) ctl->notify(e == FL_FOCUS ? en::SetFocus : en::KillFocus);
    return r;
}

}  // namespace wxr::screen::fltk::parts
