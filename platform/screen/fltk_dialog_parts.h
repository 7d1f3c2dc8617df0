// The FLTK backend's dialogs and controls: their classes, shared by the file of the
// controls and the file of the dialogs (only the files of this folder include it).
#pragma once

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
#include <memory>
#include <string>
#include <vector>

#include "platform/screen/fltk_internal.h"

namespace wxr::screen::fltk::parts {

// Declares what a dialog is made of and how the parts reach each other. A DialogImpl owns its
// ControlImpl objects and timers and points to its DialogWindow; each control points to an FLTK
// widget, and the widgets point back through ctl or dlg, which is how FLTK's draw and handle calls
// get to the control or dialog. Those back pointers own nothing, so they must not be used once the
// object behind them is gone. Class and property names are lower-cased both when stored and when
// looked up, which makes them case-insensitive.
inline std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// The program's own control classes, by lower-case name.
std::map<std::string, ControlClass>& Classes();

// Computes a * b / c in 64 bits and rounds halves away from zero: 6 * 7 / 4 = 10.5 gives 11, and
// with a = -6 it gives -11. c must be positive.
inline int MulDiv(int a, int b, int c) {
    long long v = static_cast<long long>(a) * b;
    return static_cast<int>(v >= 0 ? (v + c / 2) / c : -((-v + c / 2) / c));
}

enum class Kind { Button, Static, Edit, List, Combo, ScrollBar, Custom };
// The kind of a control of the given class name.
Kind KindOf(const std::string& cls);

class DialogImpl;
class ControlImpl;

// A timer of a control or of a dialog.
struct TimerRec {
    // TimerFired looks at control first and at dialog only when control is null, so a dialog's
    // timer must leave this null.
    ControlImpl* control = nullptr;
    DialogImpl* dialog = nullptr;
    int id = 0;
    // Kept because an FLTK timeout fires once: TimerFired arms the next one with it.
    double seconds = 0;
};
void TimerFired(void* data);

// The control that has the mouse captured, if any.
extern ControlImpl* gCapture;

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
    // Must equal the item's position in ListWidget::items, since item_next and item_prev step from
    // it; call renumber after inserting or removing items.
    int index = 0;
};

// A list box on FLTK's hold browser. The browser's own record is the one selection:
// every change goes through its select_only and deselect, so that a click, the keys
// and the program always agree on the selected line.
class ListWidget : public Fl_Browser_ {
public:
    ListWidget(ControlImpl* c, int x, int y, int w, int h) : Fl_Browser_(x, y, w, h), ctl(c) {
        type(FL_HOLD_BROWSER);
        box(FL_BORDER_BOX);
        color(FL_WHITE);
        has_scrollbar(VERTICAL);
        when(FL_WHEN_NEVER);   // the control tells its dialog itself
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
    int handle(int e) override;

    // The list's contents changed: every line is numbered by its place again from first on.
    void renumberFrom(int first) {
        for (std::size_t i = static_cast<std::size_t>(std::max(0, first)); i < items.size(); ++i)
            items[i]->index = static_cast<int>(i);
    }
    void insertItem(int index, std::unique_ptr<ListItem> item);
    void eraseItem(int index);
    void clearItems();
    // Selects line index alone and scrolls it into view; -1 (or any other) selects none.
    void selectIndex(int index);
    int selectedIndex() const {
        void* s = selection();
        return s != nullptr ? static_cast<ListItem*>(s)->index : -1;
    }
    bool isSelected(const ListItem* it) const { return selection() == it; }
    void* topItem() const { return top(); }
    void relayout() { new_list(); }

    ControlImpl* ctl;
    std::vector<std::unique_ptr<ListItem>> items;
    int itemHeight = 0;

private:
    // The line the keys move to (Up, Down, Home, End, Page Up, Page Down), -1 for another key.
    int keyTarget(int key) const;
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
    // ~DialogImpl sets this to null, because FLTK deletes the window only later; draw and handle
    // must test it first.
    DialogImpl* dlg;
};

class ControlImpl : public Control {
public:
    // Copies the item, so later style changes leave the template as it was. There is no widget
    // yet, and enabled and visible answer false until there is one.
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
    // kind_ is fixed at construction and enabled asks the widget, so neither is derived from the
    // bits set here.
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
    // Read from the style bits each time, so setStyle can change the answer. The mask leaves out
    // flags that are not part of the button kind.
    bool isDefault() const override {
        return kind_ == Kind::Button && (item_.style & bs::KindMask) == bs::DefPushButton;
    }
    void setDefault(bool on) override;
    void setProperty(std::string_view name, std::intptr_t value) override { props_[Lower(name)] = value; }
    // A missing property reads as 0, the same as one stored with the value 0.
    std::intptr_t property(std::string_view name) const override {
        auto it = props_.find(Lower(name));
        return it == props_.end() ? 0 : it->second;
    }
    void removeProperty(std::string_view name) override { props_.erase(Lower(name)); }
    // Takes ownership and destroys the behaviour attached before, so that one must not use its
    // members after calling this. Null removes the behaviour, which also changes how
    // DialogImpl::controlAt treats a disabled custom control.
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
    // The cast relies on every control of Kind::List having a ListWidget; for other kinds the
    // result is null and has to be checked.
    ListWidget* list() const { return kind_ == Kind::List ? static_cast<ListWidget*>(widget_) : nullptr; }

    DialogImpl& dlg_;
    DialogItem item_;
    Kind kind_;
    Fl_Widget* widget_ = nullptr;
    int checked_ = 0;
    bool pressed_ = false;
    std::map<std::string, std::intptr_t> props_;
    std::unique_ptr<ControlBehavior> behavior_;
    // FLTK holds the raw address of a running timer's record, so records stay on the heap and the
    // timeout must be removed before its record is freed.
    std::list<std::unique_ptr<TimerRec>> timers_;
    // Combo boxes keep their items here (the menu shows the texts).
    std::vector<std::string> comboTexts_;
    std::vector<std::intptr_t> comboData_;
};

class DialogImpl : public Dialog {
public:
    // Copies the template but keeps only a reference to the handler, which must outlive the
    // dialog. window_ stays null until build, so methods that use the window need build to have
    // run.
    DialogImpl(const DialogTemplate& t, DialogHandler& h) : tpl_(t), handler_(h) {}
    ~DialogImpl() override;
    bool build();

    int border() const { return border_; }
    DialogWindow* window() const { return window_; }
    ControlImpl* controlAt(Point clientPos);
    void timerFired(int id) { handler_.timer(*this, id); }
    bool redrawOn() const { return redrawOn_; }
    int defaultCommand();
    // Tab and Shift+Tab: the focus to the next (or previous) control in template order
    // that is a tab stop and can take the focus in the window's present form.
    void tabFocus(bool backward);
    // An arrow key no control took: among the buttons of the focused button's group, or
    // to the entry before or after in a closed drop-down list.
    void arrowFocus(bool backward);

    const DialogTemplate& source() const override { return tpl_; }
    DialogHandler& handler() override { return handler_; }
    // With duplicate ids the first in template order is found; null means there is none.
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
    // Horizontal units are quarters of the base width, vertical ones eighths of the base height:
    // with a base of 7 by 16, {10, 8, 50, 14} becomes {18, 16, 88, 28}.
    Rect mapDialogRect(Rect u) const override {
        return {MulDiv(u.x, base_.x, 4), MulDiv(u.y, base_.y, 8), MulDiv(u.w, base_.x, 4), MulDiv(u.h, base_.y, 8)};
    }
    Point baseUnits() const override { return base_; }
    TextFont font() const override { return font_; }
    Rect windowRect() const override { return {window_->x(), window_->y(), window_->w(), window_->h()}; }
    // r is the outer rectangle, border included: with a border of 1, a width of 202 leaves a
    // clientRect 200 wide.
    void setWindowRect(Rect r) override {
        window_->resize(r.x, r.y, r.w, r.h);
        window_->redraw();
    }
    Point clientOrigin() const override { return {window_->x() + border_, window_->y() + border_}; }
    Rect clientRect() const override { return {0, 0, window_->w() - 2 * border_, window_->h() - 2 * border_}; }
    void setCaption(std::string_view caption) override {
        caption_ = std::string(caption);
        // FLTK keeps the pointer and makes no copy, so the text has to live in caption_.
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
    // While this is off, DialogWindow::draw returns at once; turning it on repaints the whole
    // window, so many changes can appear together.
    void setRedraw(bool on) override {
        redrawOn_ = on;
        if (on) window_->redraw();
    }
    void redraw() override { window_->redraw(); }
    int runModal() override;
    // Only records the result; runModal's loop notices the flag and hides the window. A dialog
    // shown without runModal is not closed by this.
    void endDialog(int result) override {
        result_ = result;
        ended_ = true;
    }
    bool ended() const override { return ended_; }
    void pumpPending() override;
    void setTimer(int timerId, int milliseconds) override;
    void killTimer(int timerId) override;
    // A window has an X id only while it is shown, so 0 means there is none at the moment.
    unsigned long nativeId() const override {
        return window_->shown() ? static_cast<unsigned long>(fl_xid(window_)) : 0;
    }

private:
    DialogTemplate tpl_;
    DialogHandler& handler_;
    DialogWindow* window_ = nullptr;
    // Creation order is also stacking order: controlAt searches from the back.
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

}  // namespace wxr::screen::fltk::parts
