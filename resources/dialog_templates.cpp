/*
 * Builds four dialog templates as in-memory data and hands them out by name. FindOwnDialogTemplate
 * walks the list that Templates fills on its first call, where Dialog makes each entry. The list
 * is constant from then on, so the pointers given out stay valid until the program ends. Within
 * each template the plates come before the texts and buttons that lie on them.
 */
#include "resources/dialog_templates.h"
#include "model/text.h"

#include <cctype>
#include <vector>

namespace wxr {
namespace {

using namespace screen;

// Part of every item's style, so controls show together with their dialog; kButton adds the tab
// stop that lets the keyboard reach them.
constexpr std::uint32_t kChild = ws::Child | ws::Visible;
constexpr std::uint32_t kButton = kChild | ws::TabStop;


// cx and cy are narrowed to 16 bits here, so they must not exceed 32767. The items are moved, not
// copied, into the template.
DialogTemplate Dialog(const char* name, std::uint32_t style, int cx, int cy, std::vector<DialogItem> items) {
    DialogTemplate t;
    t.name = name;
    t.style = style;
    t.cx = static_cast<std::int16_t>(cx);
    t.cy = static_cast<std::int16_t>(cy);
    t.items = std::move(items);
    return t;
}

// Panels and labels without a number of their own carry 0xFFFF, as the old templates did.
constexpr std::uint16_t kNone = 0xFFFF;

const std::vector<DialogTemplate>& Templates() {
    static const std::vector<DialogTemplate> all = [] {
        std::vector<DialogTemplate> v;
        constexpr std::uint32_t popup = ws::Popup | ws::Border | ds::ModalFrame;
        constexpr std::uint32_t captioned = ws::Popup | ws::Caption | ds::ModalFrame;
        // The one template with ws::Visible in its own style. Its two large plates fill the height
        // (68 + 17 = 85), and texts keep within the plate below them: item 200 spans x 9 to 138
        // and y 6 to 16, its plate 4 to 142 and 4 to 18.
        v.push_back(Dialog("STATUSC", popup | ws::Visible, 146, 85,
                           {
                               MakeDialogItem(kNone, "UPPLATE", kChild, 0, 0, 146, 68),
                               MakeDialogItem(kNone, "DOWNPLATE", kChild, 4, 4, 138, 14),
                               MakeDialogItem(kNone, "DOWNPLATE", kChild, 4, 20, 138, 14),
                               MakeDialogItem(kNone, "DOWNPLATE", kChild, 4, 36, 138, 28),
                               MakeDialogItem(kNone, "UPPLATE", kChild, 0, 68, 146, 17),
                               MakeDialogItem(200, "static", kChild | ss::Center, 9, 6, 129, 10),
                               MakeDialogItem(201, "static", kChild | ss::Center, 9, 22, 129, 10),
                               MakeDialogItem(kNone, "static", kChild | ss::Center, 24, 40, 26, 9, "Chars"),
                               MakeDialogItem(110, "static", kChild | ss::Center, 24, 50, 26, 10, "0"),
                               MakeDialogItem(300, "static", kChild | ss::Center, 51, 40, 43, 9, "Subrs"),
                               MakeDialogItem(113, "static", kChild | ss::Center, 60, 50, 26, 10, "0"),
                               MakeDialogItem(301, "static", kChild | ss::Center, 96, 40, 24, 9, "Hints"),
                               MakeDialogItem(223, "static", kChild | ss::Center, 96, 50, 24, 10, "0"),
                               MakeDialogItem(700, "button", kButton | bs::PushButton, 50, 70, 51, 13, "Cancel"),
                               MakeDialogItem(400, "static", kChild | ss::Right, 104, 72, 34, 9),
                           }));
        v.push_back(Dialog("D_MSG", captioned, 128, 39,
                           {
                               MakeDialogItem(kNone, "UPPLATE", kChild, 0, 0, 128, 23),
                               MakeDialogItem(kNone, "UPPLATE", kChild, 0, 23, 128, 16),
                               MakeDialogItem(200, "static", kChild | ss::Center, 2, 3, 123, 18),
                               MakeDialogItem(1, "button", kButton | bs::DefPushButton, 45, 25, 38, 12, "Ok"),
                           }));
        // Both plates have numbers of their own here, unlike those in D_MSG. Button 1 is centred:
        // 41 + 38 + 41 = 120.
        v.push_back(Dialog("D_SIMPLE", captioned, 120, 35,
                           {
                               MakeDialogItem(100, "UPPLATE", kChild, 0, 0, 120, 17),
                               MakeDialogItem(202, "UPPLATE", kChild, 0, 17, 120, 18),
                               MakeDialogItem(200, "static", kChild | ss::Center, 4, 4, 112, 10),
                               MakeDialogItem(1, "button", kButton | bs::DefPushButton, 41, 20, 38, 12, "Ok"),
                           }));
        // The plates are disabled, so they take no input, and their numbers differ from each other
        // and from kNone. The buttons keep gaps of 8: 8 to 48, 56 to 96, 104 to 120.
        v.push_back(Dialog("YES_NO", captioned, 122, 30,
                           {
                               MakeDialogItem(65532, "UPPLATE", kChild | ws::Disabled, 0, 0, 122, 14),
                               MakeDialogItem(65533, "UPPLATE", kChild | ws::Disabled, 0, 14, 122, 16),
                               MakeDialogItem(200, "static", kChild | ss::Center, 6, 3, 102, 8),
                               MakeDialogItem(1, "button", kButton | bs::DefPushButton, 8, 16, 40, 12, "Ok"),
                               MakeDialogItem(2, "button", kButton | bs::PushButton, 56, 16, 40, 12, "Cancel"),
                               MakeDialogItem(500, "button", kButton | bs::PushButton, 104, 16, 16, 12, "@MORE"),
                           }));
        return v;
    }();
    return all;
}

}  // namespace

const screen::DialogTemplate* FindOwnDialogTemplate(std::string_view name) {
    // The first match wins, so a new template needs a name that differs from the others in more
    // than case.
    for (const auto& t : Templates())
        if (SameNoCase(t.name, name)) return &t;
    return nullptr;
}

}  // namespace wxr
