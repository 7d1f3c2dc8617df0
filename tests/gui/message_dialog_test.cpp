// The message dialog on a real screen: what it shows and how it answers.
#include <gtest/gtest.h>

#include <future>
#include <map>

#include "gui/gui_support.h"
#include "platform/screen/dialog.h"
#include "ui/message_dialogs.h"

namespace wxr {
namespace {

using test::KeyTo;
using test::WaitForWindow;

// Runs the dialog while another thread waits for its window and does what a person
// does (the other thread only starts programs: xdotool and import).
template <typename Person>
int WithPerson(const std::function<int()>& dialog, Person person) {
    auto done = std::async(std::launch::async, person);
    int r = dialog();
    done.get();
    return r;
}

TEST(MessageDialogScreen, EnterAnswersOkAndEscapeAnswersTwo) {
    ASSERT_TRUE(screen::ScreenAvailable());
    struct Case { const char* key; int answer; };
    for (Case c : {Case{"Return", 1}, Case{"Escape", 2}, Case{"KP_Enter", 1}}) {
        int r = WithPerson([] { return ShowMessageDialog(nullptr, "D_MSG", "Ошибка чтения файла."); },
                           [&] {
                               unsigned long w = WaitForWindow("D_MSG");
                               ASSERT_NE(w, 0u);
                               test::SaveScreenShot(std::string("message_") + c.key, w);
                               KeyTo(w, c.key);
                           });
        EXPECT_EQ(r, c.answer) << c.key;
        EXPECT_FALSE(test::WindowShown("D_MSG"));
    }
}

}  // namespace
}  // namespace wxr

namespace wxr {
namespace {

// Width of the ink (dark pixels) in a rectangle of the screen.
int InkWidth(const test::ScreenShot& s, screen::Rect r) {
    int lo = r.right(), hi = r.x - 1;
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x)
            if (s.at(x, y).r < 100) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return hi - lo + 1;
}

TEST(MessageDialogScreen, CyrillicLettersAreDrawnWithTheirOwnShapes) {
    ASSERT_TRUE(screen::ScreenAvailable());
    // Missing glyphs would all be the same box: the wide and the narrow letter would
    // take the same room.
    std::map<std::string, int> widths;
    for (const char* text : {"ЖЖЖЖЖЖЖЖ", "ииииииии", "Процесс"}) {
        MessageDialog m(nullptr, "D_SIMPLE", text);
        ASSERT_TRUE(m.create());
        m.window()->show();
        ASSERT_NE(WaitForWindow("D_SIMPLE"), 0u);
        test::PumpFor(0.1);
        screen::Rect r = m.item(200)->rect();
        screen::Point o = m.window()->clientOrigin();
        widths[text] = InkWidth(test::TakeScreenShot(), {o.x + r.x, o.y + r.y, r.w, r.h});
        m.destroy();
        test::PumpFor(0.05);
    }
    EXPECT_GT(widths["ЖЖЖЖЖЖЖЖ"], widths["ииииииии"] + 16);
    EXPECT_GT(widths["ииииииии"], 30);
    EXPECT_GT(widths["Процесс"], 30);
}

}  // namespace
}  // namespace wxr
