#include "resources/dialog_templates.h"

#include <cctype>
#include <vector>

namespace wxr {
namespace {

using namespace screen;

constexpr std::uint32_t kChild = ws::Child | ws::Visible;
constexpr std::uint32_t kButton = kChild | ws::TabStop;

DialogItem Item(std::uint16_t id, const char* cls, std::uint32_t style, int x, int y, int cx, int cy,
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
        v.push_back(Dialog("STATUSC", popup | ws::Visible, 146, 85,
                           {
                               Item(kNone, "UPPLATE", kChild, 0, 0, 146, 68),
                               Item(kNone, "DOWNPLATE", kChild, 4, 4, 138, 14),
                               Item(kNone, "DOWNPLATE", kChild, 4, 20, 138, 14),
                               Item(kNone, "DOWNPLATE", kChild, 4, 36, 138, 28),
                               Item(kNone, "UPPLATE", kChild, 0, 68, 146, 17),
                               Item(200, "static", kChild | ss::Center, 9, 6, 129, 10),
                               Item(201, "static", kChild | ss::Center, 9, 22, 129, 10),
                               Item(kNone, "static", kChild | ss::Center, 24, 40, 26, 9, "Chars"),
                               Item(110, "static", kChild | ss::Center, 24, 50, 26, 10, "0"),
                               Item(300, "static", kChild | ss::Center, 51, 40, 43, 9, "Subrs"),
                               Item(113, "static", kChild | ss::Center, 60, 50, 26, 10, "0"),
                               Item(301, "static", kChild | ss::Center, 96, 40, 24, 9, "Hints"),
                               Item(223, "static", kChild | ss::Center, 96, 50, 24, 10, "0"),
                               Item(700, "button", kButton | bs::PushButton, 50, 70, 51, 13, "Cancel"),
                               Item(400, "static", kChild | ss::Right, 104, 72, 34, 9),
                           }));
        v.push_back(Dialog("D_MSG", captioned, 128, 39,
                           {
                               Item(kNone, "UPPLATE", kChild, 0, 0, 128, 23),
                               Item(kNone, "UPPLATE", kChild, 0, 23, 128, 16),
                               Item(200, "static", kChild | ss::Center, 2, 3, 123, 18),
                               Item(1, "button", kButton | bs::DefPushButton, 45, 25, 38, 12, "Ok"),
                           }));
        v.push_back(Dialog("D_SIMPLE", captioned, 120, 35,
                           {
                               Item(100, "UPPLATE", kChild, 0, 0, 120, 17),
                               Item(202, "UPPLATE", kChild, 0, 17, 120, 18),
                               Item(200, "static", kChild | ss::Center, 4, 4, 112, 10),
                               Item(1, "button", kButton | bs::DefPushButton, 41, 20, 38, 12, "Ok"),
                           }));
        v.push_back(Dialog("YES_NO", captioned, 122, 30,
                           {
                               Item(65532, "UPPLATE", kChild | ws::Disabled, 0, 0, 122, 14),
                               Item(65533, "UPPLATE", kChild | ws::Disabled, 0, 14, 122, 16),
                               Item(200, "static", kChild | ss::Center, 6, 3, 102, 8),
                               Item(1, "button", kButton | bs::DefPushButton, 8, 16, 40, 12, "Ok"),
                               Item(2, "button", kButton | bs::PushButton, 56, 16, 40, 12, "Cancel"),
                               Item(500, "button", kButton | bs::PushButton, 104, 16, 16, 12, "@MORE"),
                           }));
        return v;
    }();
    return all;
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

const screen::DialogTemplate* FindOwnDialogTemplate(std::string_view name) {
    for (const auto& t : Templates())
        if (SameNoCase(t.name, name)) return &t;
    return nullptr;
}

}  // namespace wxr
