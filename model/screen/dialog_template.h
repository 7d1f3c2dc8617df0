// A dialog template in the old dialog manager's terms: positions and sizes in dialog
// units, window and control styles as style bits, controls by class name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wxr::screen {

// Window styles.
namespace ws {
constexpr std::uint32_t Popup = 0x80000000u;
constexpr std::uint32_t Child = 0x40000000u;
constexpr std::uint32_t Visible = 0x10000000u;
constexpr std::uint32_t Disabled = 0x08000000u;
constexpr std::uint32_t Caption = 0x00C00000u;
constexpr std::uint32_t Border = 0x00800000u;
constexpr std::uint32_t DlgFrame = 0x00400000u;
constexpr std::uint32_t VScroll = 0x00200000u;
constexpr std::uint32_t HScroll = 0x00100000u;
constexpr std::uint32_t SysMenu = 0x00080000u;
constexpr std::uint32_t ThickFrame = 0x00040000u;
constexpr std::uint32_t Group = 0x00020000u;
constexpr std::uint32_t TabStop = 0x00010000u;
}  // namespace ws

// Dialog styles.
namespace ds {
constexpr std::uint32_t SetFont = 0x40;
constexpr std::uint32_t ModalFrame = 0x80;
}  // namespace ds

// Button styles (the lowest four bits are the kind).
namespace bs {
constexpr std::uint32_t PushButton = 0x0;
constexpr std::uint32_t DefPushButton = 0x1;
constexpr std::uint32_t CheckBox = 0x2;
constexpr std::uint32_t AutoCheckBox = 0x3;
constexpr std::uint32_t RadioButton = 0x4;
constexpr std::uint32_t ThreeState = 0x5;
constexpr std::uint32_t Auto3State = 0x6;
constexpr std::uint32_t GroupBox = 0x7;
constexpr std::uint32_t UserButton = 0x8;
constexpr std::uint32_t AutoRadioButton = 0x9;
constexpr std::uint32_t OwnerDraw = 0xB;
constexpr std::uint32_t KindMask = 0xF;
constexpr std::uint32_t LeftText = 0x20;
}  // namespace bs

// Static styles (the lowest four bits are the kind).
namespace ss {
constexpr std::uint32_t Left = 0x0;
constexpr std::uint32_t Center = 0x1;
constexpr std::uint32_t Right = 0x2;
constexpr std::uint32_t Simple = 0xB;
constexpr std::uint32_t LeftNoWordWrap = 0xC;
constexpr std::uint32_t KindMask = 0xF;
constexpr std::uint32_t NoPrefix = 0x80;
}  // namespace ss

// Edit styles.
namespace es {
constexpr std::uint32_t Left = 0x0;
constexpr std::uint32_t Center = 0x1;
constexpr std::uint32_t Right = 0x2;
constexpr std::uint32_t Multiline = 0x4;
constexpr std::uint32_t AutoHScroll = 0x80;
constexpr std::uint32_t ReadOnly = 0x800;
}  // namespace es

// List box styles.
namespace lbs {
constexpr std::uint32_t Notify = 0x1;
constexpr std::uint32_t Sort = 0x2;
constexpr std::uint32_t OwnerDrawFixed = 0x10;
constexpr std::uint32_t OwnerDrawVariable = 0x20;
constexpr std::uint32_t HasStrings = 0x40;
}  // namespace lbs

// Combo box styles (the lowest two bits are the kind).
namespace cbs {
constexpr std::uint32_t Simple = 0x1;
constexpr std::uint32_t DropDown = 0x2;
constexpr std::uint32_t DropDownList = 0x3;
constexpr std::uint32_t KindMask = 0x3;
constexpr std::uint32_t OwnerDrawFixed = 0x10;
constexpr std::uint32_t OwnerDrawVariable = 0x20;
constexpr std::uint32_t Sort = 0x100;
constexpr std::uint32_t HasStrings = 0x200;
}  // namespace cbs

// Notification codes that come with a control's command.
namespace bn {
constexpr int Clicked = 0;
constexpr int DoubleClicked = 5;
}  // namespace bn
namespace en {
constexpr int SetFocus = 0x100;
constexpr int KillFocus = 0x200;
constexpr int Change = 0x300;
}  // namespace en
namespace lbn {
constexpr int SelChange = 1;
constexpr int DblClk = 2;
constexpr int SetFocus = 4;
constexpr int KillFocus = 5;
}  // namespace lbn
namespace cbn {
constexpr int SelChange = 1;
constexpr int DblClk = 2;
constexpr int EditChange = 5;
constexpr int DropDown = 7;
constexpr int CloseUp = 8;
}  // namespace cbn

// The standard command numbers of Ok and Cancel (Enter and Escape).
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// Standard class names; any other name is a registered class of the program.
constexpr const char* kButtonClass = "button";
constexpr const char* kEditClass = "edit";
constexpr const char* kStaticClass = "static";
constexpr const char* kListBoxClass = "listbox";
constexpr const char* kComboBoxClass = "combobox";
constexpr const char* kScrollBarClass = "scrollbar";

struct DialogItem {
    std::uint16_t id = 0;
    std::string className;   // case-insensitive
    std::uint32_t style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string text;        // UTF-8
};

// One control of a template, its place and size in dialog units.
inline DialogItem MakeDialogItem(std::uint16_t id, const char* cls, std::uint32_t style, int x, int y, int cx, int cy,
                                 const char* text = "") {
    DialogItem i;
    i.id = id;
    i.className = cls;
    i.style = style;
    i.x = static_cast<std::int16_t>(x);
    i.y = static_cast<std::int16_t>(y);
    i.cx = static_cast<std::int16_t>(cx);
    i.cy = static_cast<std::int16_t>(cy);
    i.text = text;
    return i;
}

struct DialogTemplate {
    std::string name;
    std::uint32_t style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string menu;
    std::string className;   // empty: the standard dialog class
    std::string caption;     // UTF-8
    std::uint16_t pointSize = 0;   // with style ds::SetFont
    std::string fontName;
    std::vector<DialogItem> items;

    const DialogItem* item(std::uint16_t id) const {
        for (const auto& i : items)
            if (i.id == id) return &i;
        return nullptr;
    }
};

}  // namespace wxr::screen
