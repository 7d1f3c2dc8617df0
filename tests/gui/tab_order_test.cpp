// The keyboard walk of the file dialog's templates on a real screen: Tab and Shift+Tab
// visit the tab stops that the window shows, in template order, in the collapsed and
// the expanded form and in the brief form.
#include <gtest/gtest.h>

#include <vector>

#include "gui/gui_support.h"
#include "hostlib/dialog_templates.h"
#include "platform/screen/dialog.h"
#include "ui/dialog_base.h"
#include "ui/window_placement.h"

namespace wxr {
namespace {

using namespace screen;

// The control that has the focus, 0 for none.
int Focused(DialogBase& d) {
    for (Control* c : d.window()->controls())
        if (c->hasFocus()) return c->id();
    return 0;
}

// Presses key count times; the control that has the focus after each press.
std::vector<int> Walk(DialogBase& d, const std::string& key, std::size_t count) {
    std::vector<int> seen;
    for (std::size_t i = 0; i < count; ++i) {
        int before = Focused(d);
        test::Xdo("key " + key);
        // The focus moves off the control it was on (a walk that stays is a failure too,
        // seen as the same number twice).
        test::PumpUntil([&] { return Focused(d) != before; }, 3);
        seen.push_back(Focused(d));
    }
    return seen;
}

TEST(TabOrder, TabVisitsTheTabStopsTheWindowShowsInTemplateOrder) {
    ASSERT_TRUE(ScreenAvailable());
    struct Case {
        const char* templateName;
        bool collapsed;
        std::vector<int> order;   // from the name field on
    };
    const std::vector<int> full = {102, 103, 105, 1, 2, 300, 301, 65527, 302, 107};
    const Case cases[] = {
        {"I_T1", true, full},
        {"I_T1", false, full},   // the details panel holds no tab stop
        {"I_T1_B", false, {102, 103, 105, 1, 2, 65527, 302, 107}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templateName) + (c.collapsed ? " collapsed" : ""));
        DialogBase d(nullptr, *FindLibraryDialogTemplate(c.templateName));
        ASSERT_TRUE(d.create());
        d.item(105)->addString("c: [/]");   // a drive list with a drive in it, as the file dialog fills it
        CenterOnScreen(*d.window());
        if (c.collapsed) {
            // As the file dialog opens: cut at the left edge of control 1000.
            Rect r = d.window()->windowRect();
            r.w = d.item(1000)->rect().x + 2;
            d.window()->setWindowRect(r);
        }
        d.window()->show();
        unsigned long w = test::WaitForWindow(c.templateName);
        ASSERT_NE(w, 0u);
        d.item(107)->focus();
        test::Xdo("windowfocus --sync " + std::to_string(w));
        ASSERT_TRUE(test::PumpUntil([&] { return Focused(d) == 107; }, 3));
        EXPECT_EQ(Walk(d, "Tab", c.order.size()), c.order);
        // Back again: the same stops the other way round, ending at the name field.
        std::vector<int> back(c.order.rbegin() + 1, c.order.rend());
        back.push_back(107);
        EXPECT_EQ(Walk(d, "shift+Tab", back.size()), back);
        d.destroy();
        test::PumpFor(0.05);
    }
}

}  // namespace
}  // namespace wxr
