// The message dialog on a real screen: what it shows and how it answers.
#include <gtest/gtest.h>

#include <future>
#include <map>

#include "gui/gui_support.h"
#include "platform/screen/dialog.h"
#include "platform/screen/text_lines.h"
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

namespace wxr {
namespace {

// A text of more lines than the template's: it breaks at the path's slashes (or inside
// a word longer than the line), the dialog grows, and the last line, the file's name,
// is drawn above the Ok button.
TEST(MessageDialogScreen, ALongPathBreaksAtItsSlashesAndTheDialogGrowsToShowItAll) {
    ASSERT_TRUE(screen::ScreenAvailable());
    const std::string path = "/usr/share/texlive/texmf-dist/fonts/type1/public/amsfonts/cm/cmbsy10.pfb";
    struct Case {
        const char* templateName;
        std::string text;
        std::string lastLine;   // what the last line ends with
    };
    const Case cases[] = {
        {"D_MSG", "Ошибка чтения файла " + path, "cmbsy10.pfb"},
        {"D_SIMPLE", "Can't open the directory /home/someone/fonts/type1/collection-of-many-fonts/urw", "urw"},
        {"D_SIMPLE", "Can't open the directory /" + std::string(70, 'x'), "xxx"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ++n;
        MessageDialog m(nullptr, c.templateName, c.text);
        ASSERT_TRUE(m.create());
        m.window()->show();
        unsigned long w = test::WaitForWindow(c.templateName);
        ASSERT_NE(w, 0u);
        test::PumpFor(0.1);
        screen::Control* text = m.item(200);
        screen::Control* ok = m.item(1);
        auto dc = screen::CreateMeasuringContext();
        dc->setFont(m.window()->font());
        const screen::Rect r = text->rect();
        auto lines = screen::BreakTextLines(c.text, r.w, [&](std::string_view s) { return dc->textWidth(s); });
        ASSERT_GE(lines.size(), 2u);
        const std::string last(lines.back());
        EXPECT_EQ(last.substr(last.size() - std::min(last.size(), c.lastLine.size())), c.lastLine);
        for (auto line : lines) EXPECT_LE(dc->textWidth(line), r.w) << line;
        // Every line inside the text control, the control above the button, all in the window.
        const int lineH = dc->lineHeight();
        EXPECT_LE(static_cast<int>(lines.size()) * lineH, r.h);
        EXPECT_LE(r.bottom(), ok->rect().y);
        EXPECT_LE(ok->rect().bottom(), m.window()->clientRect().bottom());
        // The last line is drawn: dark pixels in its band.
        screen::Point o = m.window()->clientOrigin();
        int y0 = o.y + r.y + (static_cast<int>(lines.size()) - 1) * lineH;
        EXPECT_GT(InkWidth(test::TakeScreenShot(), {o.x + r.x, y0, r.w, lineH}), 10);
        test::SaveScreenShot("message_long_" + std::to_string(n), w);
        m.destroy();
        test::PumpFor(0.05);
    }
}

}  // namespace
}  // namespace wxr
