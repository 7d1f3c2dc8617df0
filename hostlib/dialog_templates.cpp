/*
 * Builds three dialog templates in memory, the file dialog with a details panel, the same without
 * it, and the import options, and finds them by name. The helpers append DialogItem records to a
 * vector, Dialog wraps the finished vector with a name, caption and size, and Templates keeps the
 * results. They are built once, at the first lookup, and callers share them through const
 * pointers. An item's id has meaning only inside its own dialog: 301 is "Browse >>" in the full
 * file dialog and "Read" in the options.
 */
#include "hostlib/dialog_templates.h"
#include "model/text.h"

#include <cctype>
#include <vector>

namespace wxr {
namespace {

using namespace screen;

constexpr std::uint32_t kChild = ws::Child | ws::Visible;
constexpr std::uint32_t kTab = kChild | ws::TabStop;
// Id shared by several plates and captions of one dialog, so it cannot single out an item.
constexpr std::uint16_t kNone = 0xFFFF;


DialogItem Label(std::uint16_t id, int x, int y, int cx, const char* text) {
    return MakeDialogItem(id, "static", kChild | ss::LeftNoWordWrap | ss::NoPrefix, x, y, cx, 8, text);
}

// The part both file dialogs share: directory, name, files, tree, drives, description.
void FileDialogLeft(std::vector<DialogItem>& v, bool full) {
    v.push_back(MakeDialogItem(kNone, "UPPLATE", kChild, 0, 0, 250, 176));
    v.push_back(MakeDialogItem(kNone, "DOWNPLATE", kChild, 4, 4, 242, 13));
    v.push_back(MakeDialogItem(101, "static", kChild | ss::LeftNoWordWrap | ss::NoPrefix, 7, 6, 236, 9));
    v.push_back(Label(kNone, 6, 21, 98, "File name:"));
    v.push_back(MakeDialogItem(107, "edit", kTab | ws::Border | es::AutoHScroll, 6, 30, 100, 12));
    v.push_back(MakeDialogItem(102, "listbox", kTab | ws::Border | ws::VScroll | lbs::Notify, 6, 45, 100, 84));
    v.push_back(Label(kNone, 112, 21, 86, "Directories:"));
    v.push_back(MakeDialogItem(103, "listbox",
                     kTab | ws::Border | ws::VScroll | lbs::Notify | lbs::OwnerDrawFixed | lbs::HasStrings, 112,
                     30, 86, 99));
    v.push_back(Label(kNone, 112, 131, 86, "Drives:"));
    // The height of 90 includes the list when it is dropped down, not just the closed box.
    v.push_back(MakeDialogItem(105, "combobox", kTab | ws::VScroll | cbs::DropDownList | cbs::OwnerDrawFixed | cbs::HasStrings,
                     112, 141, 86, 90));
    v.push_back(MakeDialogItem(1, "button", kTab | bs::DefPushButton, 204, 30, 42, 14, "Ok"));
    v.push_back(MakeDialogItem(2, "button", kTab | bs::PushButton, 204, 47, 42, 14, "Cancel"));
    // Without these two the places at y 64 and 81 stay empty; the buttons below keep their
    // positions in both dialogs.
    if (full) {
        v.push_back(MakeDialogItem(300, "button", kTab | bs::PushButton, 204, 64, 42, 14, "Options..."));
        v.push_back(MakeDialogItem(301, "button", kTab | bs::PushButton, 204, 81, 42, 14, "Browse >>"));
    }
    v.push_back(MakeDialogItem(65527, "button", kTab | bs::PushButton, 204, 115, 42, 14, "Help"));
    v.push_back(MakeDialogItem(302, "button", kTab | bs::AutoCheckBox, 6, 140, 100, 10, "Description"));
    v.push_back(MakeDialogItem(kNone, "DOWNPLATE", kChild, 4, 158, 242, 14));
    v.push_back(MakeDialogItem(777, "static", kChild | ss::LeftNoWordWrap | ss::NoPrefix, 7, 161, 236, 9));
}

// One value of the details panel: its label (number + 200), its frame (+ 300), the value.
void Value(std::vector<DialogItem>& v, std::uint16_t id, const char* label, int y, int x = 302, int cx = 88,
           int labelX = 256, int labelCx = 44) {
    // For id 200 this makes label 400, frame 500 and value 200, which leaves 300 to 302 to the
    // buttons of the left part. The frame reaches 2 units past the value at each side and 1 above
    // and below: x 302 and width 88 give a frame from 300 to 392.
    v.push_back(Label(static_cast<std::uint16_t>(id + 200), labelX, y + 1, labelCx, label));
    v.push_back(MakeDialogItem(static_cast<std::uint16_t>(id + 300), "DOWNPLATE", kChild, x - 2, y - 1, cx + 4, 11));
    v.push_back(MakeDialogItem(id, "static", kChild | ss::LeftNoWordWrap | ss::NoPrefix, x, y, cx, 9));
}

// One detail list: a drop-down list that only shows values, with its label. It is no
// tab stop: the keyboard passes it by.
void List(std::vector<DialogItem>& v, std::uint16_t id, const char* label, int y, int x, int cx, int labelX,
          int labelCx) {
    // The label id follows the rule of Value (209 gives 409), but there is no frame.
    v.push_back(Label(static_cast<std::uint16_t>(id + 200), labelX, y + 2, labelCx, label));
    v.push_back(MakeDialogItem(id, "combobox", kChild | ws::VScroll | cbs::DropDownList, x, y, cx, 70));
}

std::vector<DialogItem> DetailsPanel() {
    std::vector<DialogItem> v;
    // The panel starts at 250, where the left part ends, and its 146 units fill the dialog's width
    // of 396.
    v.push_back(MakeDialogItem(1000, "UPPLATE", kChild, 250, 0, 146, 176));
    Value(v, 200, "FontName", 6);
    Value(v, 201, "Weight", 18);
    Value(v, 204, "Version", 30);
    Value(v, 205, "UniqueID", 42);
    Value(v, 202, "ItalicAngle", 54);
    // One label serves all four boxes; 420 is the first box's id 220 plus 200.
    v.push_back(Label(420, 256, 67, 44, "FontBBox"));
    for (int k = 0; k < 4; ++k) {
        auto id = static_cast<std::uint16_t>(220 + k);
        // The boxes are 23 apart and their frames 22 wide, so x runs 302, 325, 348, 371 and one
        // unit stays free between frames.
        int x = 302 + k * 23;
        v.push_back(MakeDialogItem(static_cast<std::uint16_t>(id + 300), "DOWNPLATE", kChild, x - 2, 65, 22, 11));
        v.push_back(MakeDialogItem(id, "static", kChild | ss::Right | ss::NoPrefix, x, 66, 18, 9));
    }
    // A plain CheckBox does not change its mark when clicked, unlike the AutoCheckBox items of the
    // options dialog; the mark has to be set by code.
    v.push_back(MakeDialogItem(203, "button", kChild | bs::CheckBox, 256, 80, 66, 10, "Fixed pitch"));
    v.push_back(MakeDialogItem(206, "button", kChild | bs::CheckBox, 324, 80, 66, 10, "ForceBold"));
    v.push_back(MakeDialogItem(214, "button", kChild | bs::CheckBox, 256, 92, 130, 10, "Standard encoding"));
    List(v, 209, "BlueValues", 105, 302, 88, 256, 44);
    List(v, 210, "OtherBlues", 119, 302, 88, 256, 44);
    Value(v, 211, "BlueScale", 134, 298, 34, 256, 40);
    // Shares the row of BlueScale, whose frame ends at 334, so this label can start at 338.
    Value(v, 213, "BlueFuzz", 134, 370, 20, 338, 30);
    Value(v, 212, "BlueShift", 146, 298, 34, 256, 40);
    List(v, 207, "StdHW", 158, 284, 40, 256, 28);
    List(v, 208, "StdVW", 158, 356, 36, 328, 28);
    return v;
}

DialogTemplate Dialog(const char* name, const char* caption, int cx, int cy, std::vector<DialogItem> items) {
    DialogTemplate t;
    t.name = name;
    t.style = ws::Popup | ws::Caption | ds::ModalFrame;
    t.cx = static_cast<std::int16_t>(cx);
    t.cy = static_cast<std::int16_t>(cy);
    t.caption = caption;
    t.items = std::move(items);
    return t;
}

const std::vector<DialogTemplate>& Templates() {
    // The initializer runs once, on the first call, and the vector is const, so the addresses of
    // its elements stay valid until the program's statics are destroyed.
    static const std::vector<DialogTemplate> all = [] {
        std::vector<DialogTemplate> v;

        std::vector<DialogItem> full;
        FileDialogLeft(full, true);
        // The loop keeps the returned temporary vector alive, so its items can be moved out.
        for (auto& i : DetailsPanel()) full.push_back(std::move(i));
        v.push_back(Dialog("I_T1", "Open file", 396, 176, std::move(full)));

        std::vector<DialogItem> brief;
        FileDialogLeft(brief, false);
        // Not shown: it gives help balloons their width.
        brief.push_back(MakeDialogItem(1000, "static", ws::Child, 0, 0, 250, 10));
        v.push_back(Dialog("I_T1_B", "Open file", 250, 176, std::move(brief)));

        std::vector<DialogItem> o;
        o.push_back(MakeDialogItem(kNone, "UPPLATE", kChild, 0, 0, 230, 150));
        o.push_back(MakeDialogItem(201, "button", kTab | bs::AutoCheckBox, 8, 8, 104, 10, "Paste subroutines"));
        o.push_back(MakeDialogItem(206, "button", kTab | bs::AutoCheckBox, 8, 21, 104, 10, "Paste composites"));
        o.push_back(MakeDialogItem(203, "button", kTab | bs::AutoCheckBox, 8, 34, 104, 10, "Connections"));
        o.push_back(MakeDialogItem(204, "button", kTab | bs::AutoCheckBox, 8, 47, 104, 10, "Skip empty characters"));
        o.push_back(MakeDialogItem(191, "DOWNPLATE", kChild, 116, 4, 108, 42));
        o.push_back(Label(kNone, 120, 7, 100, "Hint replacement"));
        // Group opens a set of radio buttons that reaches to the next item with Group, here id
        // 401; without it there, the arrow keys would run through both sets. The items of a set
        // must therefore stay together. They stand in the order 301, 303, 302, 304, so an id does
        // not follow from the position. With plain RadioButton, clearing the other marks is left
        // to code.
        o.push_back(MakeDialogItem(301, "button", kTab | ws::Group | bs::RadioButton, 122, 18, 46, 10, "Read"));
        o.push_back(MakeDialogItem(303, "button", kTab | bs::RadioButton, 172, 18, 46, 10, "Ignore"));
        o.push_back(MakeDialogItem(302, "button", kTab | bs::RadioButton, 122, 31, 46, 10, "Paste"));
        o.push_back(MakeDialogItem(304, "button", kTab | bs::RadioButton, 172, 31, 46, 10, "Drop"));
        o.push_back(MakeDialogItem(192, "DOWNPLATE", kChild, 116, 50, 108, 28));
        o.push_back(Label(kNone, 120, 53, 100, "Kerning from"));
        o.push_back(MakeDialogItem(401, "button", kTab | ws::Group | bs::RadioButton, 122, 64, 32, 10, "AFM"));
        o.push_back(MakeDialogItem(402, "button", kTab | bs::RadioButton, 156, 64, 32, 10, "PFM"));
        o.push_back(MakeDialogItem(403, "button", kTab | bs::RadioButton, 190, 64, 32, 10, "None"));
        o.push_back(MakeDialogItem(1000, "DOWNPLATE", kChild, 4, 82, 220, 46));
        o.push_back(Label(kNone, 8, 87, 22, "AFM:"));
        o.push_back(MakeDialogItem(501, "edit", kTab | ws::Border | es::AutoHScroll, 32, 85, 188, 12));
        o.push_back(Label(kNone, 8, 100, 22, "INF:"));
        o.push_back(MakeDialogItem(502, "edit", kTab | ws::Border | es::AutoHScroll, 32, 98, 188, 12));
        o.push_back(Label(kNone, 8, 113, 22, "PFM:"));
        o.push_back(MakeDialogItem(503, "edit", kTab | ws::Border | es::AutoHScroll, 32, 111, 188, 12));
        o.push_back(MakeDialogItem(1, "button", kTab | bs::DefPushButton, 8, 132, 40, 14, "Ok"));
        o.push_back(MakeDialogItem(2, "button", kTab | bs::PushButton, 52, 132, 40, 14, "Cancel"));
        o.push_back(MakeDialogItem(888, "button", kTab | bs::PushButton, 96, 132, 40, 14, "Save"));
        o.push_back(MakeDialogItem(889, "button", kTab | bs::PushButton, 140, 132, 44, 14, "Defaults"));
        o.push_back(MakeDialogItem(65527, "button", kTab | bs::PushButton, 188, 132, 36, 14, "Help"));
        v.push_back(Dialog("IMPORT_OPTIONS", "Import options", 230, 150, std::move(o)));
        return v;
    }();
    return all;
}

}  // namespace

// Returns the first template whose name SameNoCase accepts, or nullptr when there is none. The
// result belongs to the static list; the caller must not free it.
const screen::DialogTemplate* FindLibraryDialogTemplate(std::string_view name) {
    for (const auto& t : Templates())
        if (SameNoCase(t.name, name)) return &t;
    return nullptr;
}

}  // namespace wxr
