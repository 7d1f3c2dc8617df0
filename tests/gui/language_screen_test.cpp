// A real import failure on the screen in either language: build/wxr-host imports a real
// font cut inside its glyph programs with the locale of a person who reads English, then of
// one who reads Russian; the filter's message dialog is read back from the screen (its text
// area drawn as the dialog draws the expected text, and not as it draws the other one) and
// closed with Enter as a person does.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gui/gui_support.h"
#include "platform/screen/dialog.h"
#include "support/child_process.h"
#include "support/fonts.h"
#include "support/program_test.h"
#include "ui/message_dialogs.h"

namespace wxr {
namespace {

using screen::Rect;

struct Picture {
    Rect window;
    test::ScreenShot shot;
};

// The pixels of the text area (control 200 of D_MSG) at that window that differ from the
// same area at another window of the same size.
int Differing(const Picture& a, const Picture& b, Rect text) {
    int n = 0;
    for (int y = text.y; y < text.bottom(); ++y)
        for (int x = text.x; x < text.right(); ++x) {
            screen::Rgb p = a.shot.at(a.window.x + x, a.window.y + y);
            screen::Rgb q = b.shot.at(b.window.x + x, b.window.y + y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) ++n;
        }
    return n;
}

int Ink(const Picture& a, Rect text) {
    int n = 0;
    for (int y = text.y; y < text.bottom(); ++y)
        for (int x = text.x; x < text.right(); ++x)
            if (a.shot.at(a.window.x + x, a.window.y + y).r < 100) ++n;
    return n;
}

// This program's own D_MSG with that text, as drawn on the screen; text gets the place of
// control 200 in the window.
Picture OwnDialog(const std::string& message, Rect* text) {
    Picture p;
    MessageDialog m(nullptr, "D_MSG", message);
    if (!m.create()) return p;
    m.window()->show();
    unsigned long id = test::WaitForWindow("D_MSG");
    test::PumpFor(0.2);
    if (id != 0) {
        p.window = test::WindowGeometry(id);
        p.shot = test::TakeScreenShot();
        Rect r = m.item(200)->rect();
        screen::Point o = m.window()->clientOrigin();
        *text = {o.x - p.window.x + r.x, o.y - p.window.y + r.y, r.w, r.h};
    }
    m.destroy();
    test::PumpFor(0.1);
    return p;
}

class LanguageScreen : public test::ProgramTest {};

TEST_F(LanguageScreen, ABrokenFontsMessageDialogReadsInThePersonsLanguage) {
    ASSERT_TRUE(screen::ScreenAvailable());
    std::string nimbus;
    for (const std::string& f : test::UrwFonts())
        if (f.find("NimbusSans-Regular.t1") != std::string::npos) nimbus = f;
    WXR_NEED_FONTS(std::vector<std::string>{nimbus}, "fonts-urw-base35");
    const std::string real = test::ReadFile(nimbus);
    const std::string font = dir.file("Cut.t1");
    ASSERT_TRUE(test::WriteFile(font, real.substr(0, real.size() * 6 / 10)));

    const std::string english = "Unexpected end of file.", stored = "Неожиданный конец файла.";
    Rect text;
    const Picture ownEnglish = OwnDialog(english, &text);
    const Picture ownStored = OwnDialog(stored, &text);
    ASSERT_GT(ownEnglish.window.w, 0);
    ASSERT_GT(ownStored.window.w, 0);
    ASSERT_GT(text.w, 0);

    struct Case {
        const char* name;   // of the screenshot
        const char* lang;
        bool english;
    };
    for (const Case& c : {Case{"message_dialog_en", "LANG=en_US.UTF-8", true},
                          Case{"message_dialog_ru", "LANG=ru_RU.UTF-8", false},
                          Case{"message_dialog_c", "LANG=C", false}}) {
        SCOPED_TRACE(c.lang);
        pid_t host = test::Spawn({test::kHost, "import", font}, env({"WXR_HEADLESS=0", c.lang}), -1, -1);
        ASSERT_GT(host, 0);
        unsigned long id = test::WaitForWindow("D_MSG", 20);
        if (id == 0) {
            test::WaitFor(host, 100);
            FAIL() << "no message dialog";
        }
        test::Xdo("sleep 0.3");   // drawn
        Picture shown;
        shown.window = test::WindowGeometry(id);
        shown.shot = test::TakeScreenShot();
        test::SaveScreenShot(c.name, id);
        test::KeyTo(id, "Return");
        bool timedOut = false;
        EXPECT_EQ(test::WaitFor(host, 20000, &timedOut), 1);   // no result came
        EXPECT_FALSE(timedOut);
        EXPECT_FALSE(test::WindowShown("D_MSG"));

        const Picture& same = c.english ? ownEnglish : ownStored;
        const Picture& other = c.english ? ownStored : ownEnglish;
        ASSERT_EQ(shown.window.w, same.window.w);
        ASSERT_EQ(shown.window.h, same.window.h);
        EXPECT_GT(Ink(shown, text), 80);
        EXPECT_EQ(Differing(shown, same, text), 0) << "not the text of " << (c.english ? english : stored);
        if (shown.window.w == other.window.w && shown.window.h == other.window.h) {
            EXPECT_GT(Differing(shown, other, text), 80);
        }
    }
}

}  // namespace
}  // namespace wxr
