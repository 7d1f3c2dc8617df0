// A real import failure on the screen in either language: build/wxr-host imports a real
// font cut inside its glyph programs with the locale of a person who reads English, then of
// one who reads Russian; the filter's message dialog is read back from the screen (its text
// area drawn as the dialog draws the expected text, and not as it draws the other one) and
// closed with Enter as a person does.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "gui/gui_support.h"
#include "model/job.h"
#include "model/text.h"
#include "platform/screen/dialog.h"
#include "resources/strings.h"
#include "support/child_process.h"
#include "support/fonts.h"
#include "support/import_runner.h"
#include "support/program_test.h"
#include "support/watched_builder.h"
#include "ui/message_dialogs.h"
#include "ui/progress_window.h"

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

// The stage texts and counter captions of the progress window, in both languages, fit the
// fixed controls of STATUSC as the window draws them.
TEST(LanguageProgressWindow, EveryStageTextAndCaptionFitsItsControlInBothLanguages) {
    ASSERT_TRUE(screen::ScreenAvailable());
    ProgressWindow w;
    ASSERT_TRUE(w.create());
    auto dc = screen::CreateMeasuringContext();
    ASSERT_NE(dc, nullptr);
    dc->setFont(w.window()->font());
    struct Use {
        ProgressControl control;
        std::vector<int> texts;
    };
    const Use uses[] = {
        {ProgressControl::StageLine,
         {str::ReadingSubrs, str::ReadingGlyphs, str::ReadingHeader, str::Finished, str::ReadingAfm, str::ReadingPfm,
          str::ProcessingComposites, str::Analysing, str::WritingSubrs, str::ReadingAfmMetrics,
          str::ReadingAfmKernPairs, str::ReadingAfmTracks, str::PreparingSubrs, str::ReadingInf}},
        {ProgressControl::SubrsLabel, {str::KernLabel, str::SubrsLabel}},
        {ProgressControl::HintsLabel, {str::TrackLabel, str::HintsLabel}},
    };
    for (const Use& u : uses) {
        const int room = w.handle(u.control)->rect().w;
        ASSERT_GT(room, 0);
        ASSERT_GT(dc->textWidth("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"), room);   // the measure is live
        for (int id : u.texts)
            for (Language language : {Language::Stored, Language::English}) {
                const std::string_view text = LoadString(id, language);
                ASSERT_FALSE(text.empty()) << id;
                EXPECT_LE(dc->textWidth(text), room) << id << " \"" << text << "\"";
            }
    }
    w.destroy();
    test::PumpFor(0.05);
}

// The lines a text takes when it is broken at blanks to that width, as the dialogs' text
// controls break it.
int WrappedLines(screen::DrawContext& dc, std::string_view text, int width) {
    std::istringstream words{std::string(text)};
    std::string word, line;
    int lines = 0;
    while (words >> word) {
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && dc.textWidth(longer) > width) {
            ++lines;
            line = word;
        } else {
            line = longer;
        }
    }
    return lines + (line.empty() ? 0 : 1);
}

// Every text that can be a job's message fits the two lines of D_MSG in both languages,
// and the English explanation of the question fits its expansion (one line and three more).
TEST(LanguageDialogs, MessagesFitTheMessageDialogAndTheEnglishExplanationFitsTheQuestion) {
    ASSERT_TRUE(screen::ScreenAvailable());
    MessageDialog m(nullptr, "D_MSG", "x");
    ASSERT_TRUE(m.create());
    auto dc = screen::CreateMeasuringContext();
    ASSERT_NE(dc, nullptr);
    dc->setFont(m.window()->font());
    const Rect text = m.item(200)->rect();
    const int lines = text.h / dc->lineHeight();
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(WrappedLines(*dc, std::string(200, 'W') + " W", text.w), 2);   // the measure is live
    int messages = 0;
    for (const StringEntry& e : EnglishStrings()) {
        // 4427 explains the question below; the file dialog's own messages go to D_SIMPLE.
        if (e.id == 4427 || e.id >= str::OpenFileCaption) continue;
        if (CharCount(LoadString(e.id)) > MessageDialog::kTextChars) continue;
        ++messages;
        for (Language language : {Language::Stored, Language::English})
            EXPECT_LE(WrappedLines(*dc, LoadString(e.id, language), text.w), lines) << e.id << " " << LoadString(e.id, language);
    }
    EXPECT_GT(messages, 40);
    m.destroy();

    MessageDialog simple(nullptr, "D_SIMPLE", "x");
    ASSERT_TRUE(simple.create());
    const Rect line = simple.item(200)->rect();
    for (int id : {32005, 32007})
        for (Language language : {Language::Stored, Language::English}) {
            std::string shown(LoadString(id, language));
            if (auto at = shown.find("%s"); at != std::string::npos) shown.replace(at, 2, "d:");
            EXPECT_LE(dc->textWidth(shown), line.w) << id << " " << shown;
        }
    simple.destroy();

    QuestionDialog q(nullptr, "YES_NO", "Retry", "Cancel", TextOrId::Id(str::CannotReadDrive, Language::English),
                     TextOrId::Id(4427, Language::English));
    ASSERT_TRUE(q.create());
    const Rect question = q.item(200)->rect();
    dc->setFont(q.window()->font());
    EXPECT_LE(WrappedLines(*dc, q.details, question.w) * dc->lineHeight(), 4 * question.h) << q.details;
    q.destroy();
    test::PumpFor(0.05);
}

// The question of an unreadable drive in English as the person sees it: the "more" button
// clicked, the explanation in the grown dialog.
TEST(LanguageDialogs, TheEnglishQuestionExpandsToItsExplanation) {
    ASSERT_TRUE(screen::ScreenAvailable());
    const std::string question = "Can't read drive d:";
    auto person = std::async(std::launch::async, [&] {
        unsigned long w = test::WaitForWindow("YES_NO");
        if (w == 0) return;
        test::Xdo("sleep 0.2");
        Rect g = test::WindowGeometry(w);
        // Button 500 of the template: 104,16, 16 x 12 dialog units of 122 x 30.
        test::ClickAt(g.x + 112 * g.w / 122, g.y + 22 * g.h / 30);
        test::Xdo("sleep 0.3");
        test::SaveScreenShot("question_expanded_en", w);
        test::KeyTo(w, "Escape");
    });
    int r = AskQuestion(nullptr, "YES_NO", "Retry", "Cancel", question, TextOrId::Id(4427, Language::English));
    person.get();
    EXPECT_EQ(r, 2);
}

// An English import of a real font as the person sees it: the progress window names the
// stage in English while the glyphs are read.
TEST(LanguageProgressWindow, AnEnglishImportShowsItsStageInTheProgressWindow) {
    ASSERT_TRUE(screen::ScreenAvailable());
    std::string nimbus;
    for (const std::string& f : test::UrwFonts())
        if (f.find("NimbusSans-Regular.t1") != std::string::npos) nimbus = f;
    WXR_NEED_FONTS(std::vector<std::string>{nimbus}, "fonts-urw-base35");
    WindowProgressScreen window;
    int writes = 0;
    std::string stage, caption;
    int ink = 0;
    auto watch = test::Watch([&](OutlineBuilder&) {
        if (++writes != 300) return;
        ProgressWindow* w = window.window();
        ASSERT_NE(w, nullptr);
        w->window()->pumpPending();
        unsigned long id = test::WaitForWindow("STATUSC");
        ASSERT_NE(id, 0u);
        test::PumpFor(0.1);
        stage = w->handle(ProgressControl::StageLine)->text();
        caption = w->handle(ProgressControl::SubrsLabel)->text();
        Picture p;
        p.window = test::WindowGeometry(id);
        p.shot = test::TakeScreenShot();
        Rect r = w->handle(ProgressControl::StageLine)->rect();
        screen::Point o = w->window()->clientOrigin();
        ink = Ink(p, {o.x - p.window.x + r.x, o.y - p.window.y + r.y, r.w, r.h});
        test::SaveScreenShot("progress_window_en", id);
    });
    auto run = test::RunImport(
        nimbus, [](ImportOptions& o) { o.setMaxGlyphs(1000); }, {},
        [&](ImportJob& job) {
            job.setup.language = Language::English;
            job.setup.progress = &window;
        },
        watch);
    EXPECT_EQ(run->result, 0) << run->why();
    EXPECT_GE(writes, 300);
    EXPECT_EQ(stage, "Reading characters...");
    EXPECT_EQ(caption, "Subrs");
    EXPECT_GT(ink, 40);
}

}  // namespace
}  // namespace wxr
