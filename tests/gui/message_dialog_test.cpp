// The message dialog on a real screen: what it shows and how it answers.
#include <gtest/gtest.h>

#include <future>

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
