// FLTK backend: dialogs from templates and their controls.
#include <FL/Fl.H>
#include <FL/Fl_Browser_.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cctype>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "platform/screen/fltk_internal.h"

namespace wxr::screen {
namespace fltk {
namespace {

std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::map<std::string, ControlClass>& Classes() {
    static std::map<std::string, ControlClass> classes;
    return classes;
}

int MulDiv(int a, int b, int c) {
    long long v = static_cast<long long>(a) * b;
    return static_cast<int>(v >= 0 ? (v + c / 2) / c : -((-v + c / 2) / c));
}

enum class Kind { Button, Static, Edit, List, Combo, ScrollBar, Custom };

class DialogImpl;
class ControlImpl;

// A timer of a control or of a dialog.
struct TimerRec {
    ControlImpl* control = nullptr;
    DialogImpl* dialog = nullptr;
    int id = 0;
    double seconds = 0;
};
void TimerFired(void* data);

ControlImpl* gCapture = nullptr;

// The widget of buttons, statics and the program's own classes: it paints through
// the attached behaviour or the standard look of its kind.
class PaintWidget : public Fl_Widget {
public:
    PaintWidget(ControlImpl* c, int x, int y, int w, int h) : Fl_Widget(x, y, w, h), ctl(c) {}
    void draw() override;
    int handle(int e) override;
    ControlImpl* ctl;
};

struct ListItem {
    std::string text;
    std::intptr_t data = 0;
    bool selected = false;
    int index = 0;
};

class ListWidget : public Fl_Browser_ {
public:
    ListWidget(ControlImpl* c, int x, int y, int w, int h) : Fl_Browser_(x, y, w, h), ctl(c) {
        type(FL_HOLD_BROWSER);
        box(FL_BORDER_BOX);
        color(FL_WHITE);
        has_scrollbar(VERTICAL);
    }
    void* item_first() const override { return items.empty() ? nullptr : items.front().get(); }
    void* item_last() const override { return items.empty() ? nullptr : items.back().get(); }
    void* item_next(void* p) const override {
        int i = static_cast<ListItem*>(p)->index + 1;
        return i < static_cast<int>(items.size()) ? items[i].get() : nullptr;
    }
    void* item_prev(void* p) const override {
        int i = static_cast<ListItem*>(p)->index - 1;
        return i >= 0 ? items[i].get() : nullptr;
    }
    void* item_at(int i) const override { return i >= 0 && i < static_cast<int>(items.size()) ? items[i].get() : nullptr; }
    int item_height(void* p) const override;
    int item_width(void*) const override { return w() - 20; }
    void item_draw(void* p, int X, int Y, int W, int H) const override;
    const char* item_text(void* p) const override { return static_cast<ListItem*>(p)->text.c_str(); }
    void item_select(void* p, int v) override { static_cast<ListItem*>(p)->selected = v != 0; }
    int item_selected(void* p) const override { return static_cast<ListItem*>(p)->selected ? 1 : 0; }
    int handle(int e) override;
    void refresh() { new_list(); }
    void* topItem() const { return top(); }
    void showItem(void* p) { display(p); }
    void renumber() {
        for (std::size_t i = 0; i < items.size(); ++i) items[i]->index = static_cast<int>(i);
    }
    int selectedIndex() const {
        for (const auto& it : items)
            if (it->selected) return it->index;
        return -1;
    }
    ControlImpl* ctl;
    std::vector<std::unique_ptr<ListItem>> items;
    int itemHeight = 0;
};

class EditWidget : public Fl_Input {
public:
    EditWidget(ControlImpl* c, int x, int y, int w, int h) : Fl_Input(x, y, w, h), ctl(c) {}
    int handle(int e) override;
    ControlImpl* ctl;
};

// A drop-down list whose closed face an owner-drawn combo box paints itself.
class ChoiceWidget : public Fl_Choice {
public:
    ChoiceWidget(ControlImpl* c, int x, int y, int w, int h) : Fl_Choice(x, y, w, h), ctl(c) {}
    void draw() override;
    ControlImpl* ctl;
};

class DialogWindow : public Fl_Double_Window {
public:
    DialogWindow(DialogImpl* d, int w, int h) : Fl_Double_Window(w, h), dlg(d) {}
    void draw() override;
    int handle(int e) override;
    DialogImpl* dlg;
};

class ControlImpl : public Control {
public:
    ControlImpl(DialogImpl& d, const DialogItem& item, Kind kind) : dlg_(d), item_(item), kind_(kind) {}
    ~ControlImpl() override;

    void build(Rect r, const TextFont& font);
    Fl_Widget* widget() const { return widget_; }
    Kind kind() const { return kind_; }
    void click();
    void notify(int code);
    void paintStandard(DrawContext& dc);
    void timerFired(int id);

    Dialog& dialog() override;
    std::uint16_t id() const override { return item_.id; }
    const std::string& className() const override { return item_.className; }
    std::uint32_t style() const override { return item_.style; }
    void setStyle(std::uint32_t s) override {
        item_.style = s;
        redraw();
    }
    Rect rect() const override;
    void setRect(Rect r) override;
    std::string text() const override;
    void setText(std::string_view text) override;
    bool enabled() const override { return widget_ != nullptr && widget_->active(); }
    void enable(bool on) override;
    bool visible() const override { return widget_ != nullptr && widget_->visible(); }
    void show(bool on) override;
    bool hasFocus() const override;
    void focus() override;
    void redraw() override;
    int checked() const override { return checked_; }
    void setChecked(int state) override {
        if (checked_ == state) return;
        checked_ = state;
        redraw();
    }
    bool pressed() const override { return pressed_; }
    void setPressed(bool on) override {
        if (pressed_ == on) return;
        pressed_ = on;
        redraw();
    }
    bool isDefault() const override {
        return kind_ == Kind::Button && (item_.style & bs::KindMask) == bs::DefPushButton;
    }
    void setDefault(bool on) override;
    void setProperty(std::string_view name, std::intptr_t value) override { props_[Lower(name)] = value; }
    std::intptr_t property(std::string_view name) const override {
        auto it = props_.find(Lower(name));
        return it == props_.end() ? 0 : it->second;
    }
    void removeProperty(std::string_view name) override { props_.erase(Lower(name)); }
    void attach(std::unique_ptr<ControlBehavior> b) override {
        behavior_ = std::move(b);
        redraw();
    }
    ControlBehavior* behavior() const override { return behavior_.get(); }
    void setTimer(int timerId, int milliseconds) override;
    void killTimer(int timerId) override;
    void setCapture() override;
    void releaseCapture() override;
    bool hasCapture() const override { return gCapture == this; }

    int addString(std::string_view text, std::intptr_t data) override;
    int insertString(int index, std::string_view text, std::intptr_t data) override;
    void deleteString(int index) override;
    void resetContent() override;
    int count() const override;
    int currentSelection() const override;
    void setCurrentSelection(int index) override;
    std::string itemText(int index) const override;
    std::intptr_t itemData(int index) const override;
    void setItemData(int index, std::intptr_t data) override;
    int findString(int after, std::string_view prefix) const override;
    int itemHeight() const override;
    void setItemHeight(int pixels) override;
    int topIndex() const override;
    void setTopIndex(int index) override;
    void limitText(int characters) override;
    void selectText() override;

    int lastComboIndex = -1;

private:
    void rebuildMenu();
    ListWidget* list() const { return kind_ == Kind::List ? static_cast<ListWidget*>(widget_) : nullptr; }

    DialogImpl& dlg_;
    DialogItem item_;
    Kind kind_;
    Fl_Widget* widget_ = nullptr;
    int checked_ = 0;
    bool pressed_ = false;
    std::map<std::string, std::intptr_t> props_;
    std::unique_ptr<ControlBehavior> behavior_;
    std::list<std::unique_ptr<TimerRec>> timers_;
    // Combo boxes keep their items here (the menu shows the texts).
    std::vector<std::string> comboTexts_;
    std::vector<std::intptr_t> comboData_;
};

class DialogImpl : public Dialog {
public:
    DialogImpl(const DialogTemplate& t, DialogHandler& h) : tpl_(t), handler_(h) {}
    ~DialogImpl() override;
    bool build();

    int border() const { return border_; }
    DialogWindow* window() const { return window_; }
    ControlImpl* controlAt(Point clientPos);
    void timerFired(int id) { handler_.timer(*this, id); }
    bool redrawOn() const { return redrawOn_; }
    int defaultCommand();

    const DialogTemplate& source() const override { return tpl_; }
    DialogHandler& handler() override { return handler_; }
    Control* item(int id) override {
        for (auto& c : controls_)
            if (c->id() == id) return c.get();
        return nullptr;
    }
    std::vector<Control*> controls() override {
        std::vector<Control*> v;
        for (auto& c : controls_) v.push_back(c.get());
        return v;
    }
    Rect mapDialogRect(Rect u) const override {
        return {MulDiv(u.x, base_.x, 4), MulDiv(u.y, base_.y, 8), MulDiv(u.w, base_.x, 4), MulDiv(u.h, base_.y, 8)};
    }
    Point baseUnits() const override { return base_; }
    TextFont font() const override { return font_; }
    Rect windowRect() const override { return {window_->x(), window_->y(), window_->w(), window_->h()}; }
    void setWindowRect(Rect r) override {
        window_->resize(r.x, r.y, r.w, r.h);
        window_->redraw();
    }
    Point clientOrigin() const override { return {window_->x() + border_, window_->y() + border_}; }
    Rect clientRect() const override { return {0, 0, window_->w() - 2 * border_, window_->h() - 2 * border_}; }
    void setCaption(std::string_view caption) override {
        caption_ = std::string(caption);
        window_->label(caption_.c_str());
    }
    bool hasCaption() const override { return (tpl_.style & ws::Caption) == ws::Caption; }
    void setMinimumSize(int width, int height) override {
        // Only a window with a sizing frame can be made smaller by the user; giving
        // any other a size range would make it resizable.
        if (tpl_.style & ws::ThickFrame) window_->size_range(std::max(1, width), std::max(1, height));
    }
    void show() override;
    void hide() override { window_->hide(); }
    void setRedraw(bool on) override {
        redrawOn_ = on;
        if (on) window_->redraw();
    }
    void redraw() override { window_->redraw(); }
    int runModal() override;
    void endDialog(int result) override {
        result_ = result;
        ended_ = true;
    }
    bool ended() const override { return ended_; }
    void pumpPending() override;
    void setTimer(int timerId, int milliseconds) override;
    void killTimer(int timerId) override;
    unsigned long nativeId() const override {
        return window_->shown() ? static_cast<unsigned long>(fl_xid(window_)) : 0;
    }

private:
    DialogTemplate tpl_;
    DialogHandler& handler_;
    DialogWindow* window_ = nullptr;
    std::vector<std::unique_ptr<ControlImpl>> controls_;
    std::list<std::unique_ptr<TimerRec>> timers_;
    Point base_{8, 16};
    TextFont font_;
    int border_ = 0;
    bool redrawOn_ = true;
    bool ended_ = false;
    int result_ = 0;
    std::string caption_, xclass_;
};

// --- controls --------------------------------------------------------------------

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

std::string MenuEscape(std::string_view s) {
    std::string r;
    for (char c : s) {
        if (c == '/' || c == '\\' || c == '&' || c == '_') r += '\\';
        r += c;
    }
    return r;
}

ControlImpl::~ControlImpl() {
    if (gCapture == this) releaseCapture();
    for (auto& t : timers_) Fl::remove_timeout(TimerFired, t.get());
    if (widget_ != nullptr) {
        if (auto* p = dynamic_cast<PaintWidget*>(widget_)) p->ctl = nullptr;
        if (auto* l = dynamic_cast<ListWidget*>(widget_)) l->ctl = nullptr;
        if (auto* e = dynamic_cast<EditWidget*>(widget_)) e->ctl = nullptr;
        widget_->callback(static_cast<Fl_Callback*>(nullptr), nullptr);
    }
}

Dialog& ControlImpl::dialog() { return dlg_; }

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
        fl_font(f, size);
        l->itemHeight = fl_height() + 2;
        widget_ = l;
        break;
    }
    case Kind::Combo: {
        // A closed combo box is as tall as its edit line; the template height is the
        // height with the list open.
        int h = std::min(r.h, size + 10);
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
    if (kind_ == Kind::Custom) {
        auto it = Classes().find(Lower(item_.className));
        if (it != Classes().end() && it->second.make) behavior_ = it->second.make(*this);
    }
}

void ControlImpl::notify(int code) { dlg_.handler().command(dlg_, item_.id, code); }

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
        for (auto it = first; it != all.end(); ++it) {
            if (it != first && ((*it)->style() & ws::Group)) break;
            auto* c = static_cast<ControlImpl*>(*it);
            if (c != this && c->kind() == Kind::Button && (c->style() & bs::KindMask) == bs::AutoRadioButton)
                c->setChecked(0);
        }
        setChecked(1);
    }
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
        return currentSelection() >= 0 ? comboTexts_[currentSelection()] : std::string();
    default: return item_.text;
    }
}

void ControlImpl::setText(std::string_view text) {
    std::string t(text);
    switch (kind_) {
    case Kind::Edit:
        static_cast<EditWidget*>(widget_)->value(t.c_str());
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

void ControlImpl::setDefault(bool on) {
    if (kind_ != Kind::Button) return;
    std::uint32_t k = item_.style & bs::KindMask;
    if (on && k == bs::PushButton) item_.style = (item_.style & ~bs::KindMask) | bs::DefPushButton;
    if (!on && k == bs::DefPushButton) item_.style = (item_.style & ~bs::KindMask) | bs::PushButton;
    redraw();
}

void ControlImpl::setTimer(int timerId, int milliseconds) {
    killTimer(timerId);
    auto t = std::make_unique<TimerRec>();
    t->control = this;
    t->id = timerId;
    t->seconds = std::max(1, milliseconds) / 1000.0;
    Fl::add_timeout(t->seconds, TimerFired, t.get());
    timers_.push_back(std::move(t));
}

void ControlImpl::killTimer(int timerId) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if ((*it)->id == timerId) {
            Fl::remove_timeout(TimerFired, it->get());
            timers_.erase(it);
            return;
        }
}

void ControlImpl::timerFired(int id) {
    if (behavior_) behavior_->timer(*this, id);
}

void ControlImpl::setCapture() {
    if (gCapture != nullptr && gCapture != this) gCapture->releaseCapture();
    gCapture = this;
    Fl::grab(dlg_.window());
}

void ControlImpl::releaseCapture() {
    if (gCapture != this) return;
    gCapture = nullptr;
    Fl::grab(nullptr);
}

void ControlImpl::rebuildMenu() {
    auto* m = dynamic_cast<Fl_Menu_*>(widget_);
    if (auto* ic = dynamic_cast<Fl_Input_Choice*>(widget_)) m = ic->menubutton();
    if (m == nullptr) return;
    int sel = m->value();
    m->clear();
    for (const auto& t : comboTexts_) m->add(MenuEscape(t).c_str());
    if (sel >= 0 && sel < static_cast<int>(comboTexts_.size())) m->value(sel);
    widget_->redraw();
}

int ControlImpl::addString(std::string_view text, std::intptr_t data) {
    bool sorted = kind_ == Kind::List ? (item_.style & lbs::Sort) != 0 : (item_.style & cbs::Sort) != 0;
    int at = count();
    if (sorted) {
        at = 0;
        while (at < count() && Lower(itemText(at)) <= Lower(text)) ++at;
    }
    return insertString(at, text, data);
}

int ControlImpl::insertString(int index, std::string_view text, std::intptr_t data) {
    int n = count();
    if (index < 0 || index > n) index = n;
    if (auto* l = list()) {
        auto it = std::make_unique<ListItem>();
        it->text = std::string(text);
        it->data = data;
        l->items.insert(l->items.begin() + index, std::move(it));
        l->renumber();
        int pos = l->position();
        l->refresh();
        l->position(pos);
        l->redraw();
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
        l->items.erase(l->items.begin() + index);
        l->renumber();
        int pos = l->position();
        l->refresh();
        l->position(pos);
        l->redraw();
    } else if (kind_ == Kind::Combo) {
        comboTexts_.erase(comboTexts_.begin() + index);
        comboData_.erase(comboData_.begin() + index);
        rebuildMenu();
    }
}

void ControlImpl::resetContent() {
    if (auto* l = list()) {
        l->items.clear();
        l->refresh();
        l->redraw();
    } else if (kind_ == Kind::Combo) {
        comboTexts_.clear();
        comboData_.clear();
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
        return v >= 0 && v < count() && comboTexts_[v] == (ic->value() ? ic->value() : "") ? v : -1;
    }
    return -1;
}

void ControlImpl::setCurrentSelection(int index) {
    if (auto* l = list()) {
        for (auto& it : l->items) it->selected = it->index == index;
        if (index >= 0 && index < count()) l->showItem(l->items[index].get());
        l->redraw();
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
    if (index < 0 || index >= count()) return {};
    if (auto* l = list()) return l->items[index]->text;
    return comboTexts_[index];
}

std::intptr_t ControlImpl::itemData(int index) const {
    if (index < 0 || index >= count()) return -1;
    if (auto* l = list()) return l->items[index]->data;
    return comboData_[index];
}

void ControlImpl::setItemData(int index, std::intptr_t data) {
    if (index < 0 || index >= count()) return;
    if (auto* l = list()) l->items[index]->data = data;
    else comboData_[index] = data;
}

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
        l->itemHeight = std::max(1, pixels);
        l->refresh();
        l->redraw();
    }
}

int ControlImpl::topIndex() const {
    auto* l = list();
    if (l == nullptr || l->items.empty()) return 0;
    void* top = l->topItem();
    return top ? static_cast<ListItem*>(top)->index : 0;
}

void ControlImpl::setTopIndex(int index) {
    auto* l = list();
    if (l == nullptr || index < 0 || index >= count()) return;
    int pixels = 0;
    for (int i = 0; i < index; ++i) pixels += l->item_height(l->items[i].get());
    l->position(pixels);
}

void ControlImpl::limitText(int characters) {
    if (auto* e = dynamic_cast<EditWidget*>(widget_)) e->maximum_size(characters);
    if (auto* ic = dynamic_cast<Fl_Input_Choice*>(widget_)) ic->input()->maximum_size(characters);
}

void ControlImpl::selectText() {
    Fl_Input_* in = dynamic_cast<EditWidget*>(widget_);
    if (auto* ic = dynamic_cast<Fl_Input_Choice*>(widget_)) in = ic->input();
    if (in != nullptr) in->position(in->size(), 0);
}

void ControlImpl::paintStandard(DrawContext& dc) {
    ControlColors colors = dlg_.handler().controlColors(dlg_, *this);
    Rect all{0, 0, dc.width(), dc.height()};
    if (kind_ == Kind::Static) {
        std::uint32_t k = item_.style & ss::KindMask;
        dc.fillRect(all, colors.background);
        TextAlign a = k == ss::Center ? TextAlign::Center : k == ss::Right ? TextAlign::Right : TextAlign::Left;
        bool wrap = k == ss::Left || k == ss::Center || k == ss::Right;
        dc.drawTextBox(all, item_.text, colors.text, a, wrap, false);
        return;
    }
    if (kind_ != Kind::Button) return;
    std::uint32_t k = item_.style & bs::KindMask;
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
        dc.frameRect({0, dc.lineHeight() / 2, all.w, all.h - dc.lineHeight() / 2}, kGrey);
        dc.drawText(8, 0, item_.text, colors.text);
    } else {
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
    Kind kind = ctl->kind();
    switch (e) {
    case FL_FOCUS:
    case FL_UNFOCUS:
        if (!visible_focus()) return 0;
        ctl->redraw();
        return 1;
    case FL_ENTER:
    case FL_LEAVE:
        return ctl->behavior() != nullptr || kind == Kind::Button ? 1 : 0;
    case FL_PUSH:
    case FL_DRAG:
    case FL_RELEASE:
    case FL_MOVE: {
        MouseEvent m = CurrentMouse(e, x(), y());
        if (ctl->behavior() != nullptr && ctl->behavior()->mouse(*ctl, m)) return 1;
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
    if (ctl != nullptr && (ctl->style() & lbs::OwnerDrawVariable)) {
        int h = ctl->dialog().handler().measureItem(ctl->dialog(), *ctl, static_cast<ListItem*>(p)->index);
        if (h > 0) return h;
    }
    return itemHeight;
}

void ListWidget::item_draw(void* p, int X, int Y, int W, int H) const {
    auto* it = static_cast<ListItem*>(p);
    if (ctl == nullptr) return;
    FlDrawContext dc(X, Y, W, H, ctl->dialog().font());
    if (ctl->style() & (lbs::OwnerDrawFixed | lbs::OwnerDrawVariable)) {
        DrawItemInfo info;
        info.control = ctl;
        info.item = it->index;
        info.data = it->data;
        info.rect = {0, 0, W, H};
        info.selected = it->selected;
        info.focused = ctl->hasFocus() && it->selected;
        info.disabled = !active_r();
        ctl->dialog().handler().drawItem(ctl->dialog(), info, dc);
        return;
    }
    Rgb bg = it->selected ? Rgb{0, 0, 128} : kWhite;
    Rgb fg = it->selected ? kWhite : (active_r() ? kBlack : kGrey);
    dc.fillRect({0, 0, W, H}, bg);
    dc.drawText(2, (H - dc.lineHeight()) / 2, it->text, fg);
}

int ListWidget::handle(int e) {
    if (ctl == nullptr) return Fl_Browser_::handle(e);
    int before = selectedIndex();
    int r = Fl_Browser_::handle(e);
    int after = selectedIndex();
    bool notifies = (ctl->style() & lbs::Notify) != 0;
    if (after != before && notifies) ctl->notify(lbn::SelChange);
    if (e == FL_PUSH && Fl::event_clicks() > 0 && notifies && after >= 0) ctl->notify(lbn::DblClk);
    if (e == FL_FOCUS || e == FL_UNFOCUS) {
        redraw();
        if (notifies) ctl->notify(e == FL_FOCUS ? lbn::SetFocus : lbn::KillFocus);
    }
    return r;
}

void ChoiceWidget::draw() {
    Fl_Choice::draw();
    if (ctl == nullptr || !(ctl->style() & (cbs::OwnerDrawFixed | cbs::OwnerDrawVariable)) || value() < 0) return;
    // The face between the border and the arrow, as Fl_Choice lays them out.
    int dx = Fl::box_dx(box()), dy = Fl::box_dy(box());
    int faceH = h() - 2 * dy;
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
    int r = Fl_Input::handle(e);
    if (ctl != nullptr && (e == FL_FOCUS || e == FL_UNFOCUS)) ctl->notify(e == FL_FOCUS ? en::SetFocus : en::KillFocus);
    return r;
}

// --- dialogs ---------------------------------------------------------------------

void TimerFired(void* data) {
    auto* t = static_cast<TimerRec*>(data);
    Fl::repeat_timeout(t->seconds, TimerFired, data);
    // The handler may kill the timer (freeing t): take what is needed first.
    int id = t->id;
    if (t->control != nullptr) t->control->timerFired(id);
    else if (t->dialog != nullptr) t->dialog->timerFired(id);
}

DialogImpl::~DialogImpl() {
    for (auto& t : timers_) Fl::remove_timeout(TimerFired, t.get());
    if (gCapture != nullptr && &gCapture->dialog() == this) gCapture->releaseCapture();
    controls_.clear();
    if (window_ != nullptr) {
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
    font_.pixelHeight = (points * 96 + 36) / 72;
    fl_font(FontOf(font_), SizeOf(font_));
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int total = static_cast<int>(fl_width(alphabet) + 0.5);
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
    handler_.initDialog(*this);
    if (tpl_.style & ws::Visible) show();
    return true;
}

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

int DialogImpl::defaultCommand() {
    for (auto& c : controls_)
        if (c->kind() == Kind::Button && c->hasFocus() && ((c->style() & bs::KindMask) <= bs::DefPushButton))
            return c->id();
    for (auto& c : controls_)
        if (c->isDefault() && c->enabled()) return c->id();
    return kIdOk;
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
    return result_;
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
    t->seconds = std::max(1, milliseconds) / 1000.0;
    Fl::add_timeout(t->seconds, TimerFired, t.get());
    timers_.push_back(std::move(t));
}

void DialogImpl::killTimer(int timerId) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if ((*it)->id == timerId) {
            Fl::remove_timeout(TimerFired, it->get());
            timers_.erase(it);
            return;
        }
}

void DialogWindow::draw() {
    if (dlg == nullptr || !dlg->redrawOn()) return;
    int b = dlg->border();
    if (damage() & ~FL_DAMAGE_CHILD) {
        {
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
    }
    if (e == FL_SHORTCUT && Fl::event_key() == FL_Escape) {
        dlg->handler().command(*dlg, kIdCancel, 0);
        return 1;
    }
    if (e == FL_FOCUS) dlg->handler().activate(*dlg, true);
    if (e == FL_UNFOCUS) dlg->handler().activate(*dlg, false);
    return Fl_Double_Window::handle(e);
}

}  // namespace

Dialog* CreateDialog(const DialogTemplate& t, DialogHandler& handler) {
    if (!EnsureDisplay()) return nullptr;
    auto d = std::make_unique<DialogImpl>(t, handler);
    if (!d->build()) return nullptr;
    return d.release();
}

void RegisterControlClass(const std::string& name, const ControlClass& cls) {
    Classes()[Lower(name)] = cls;
}

}  // namespace fltk
}  // namespace wxr::screen
