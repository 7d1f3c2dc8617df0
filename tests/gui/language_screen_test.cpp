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
#include "pipeline/import_job.h"
#include "model/text.h"
#include "platform/screen/dialog.h"
#include "platform/screen/text_lines.h"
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

// The lines a text takes in a text control of that width, broken as the dialogs break it.
int Lines(screen::DrawContext& dc, std::string_view text, int width) {
    return static_cast<int>(
        screen::BreakTextLines(text, width, [&](std::string_view s) { return dc.textWidth(s); }).size());
}

// Whether the control lies inside the dialog's client area.
bool Inside(screen::Dialog& d, const screen::Control& c) {
    const Rect w = d.clientRect(), r = c.rect();
    return r.x >= 0 && r.y >= 0 && r.right() <= w.w && r.bottom() <= w.h;
}

// Every text that can be a job's message, in both languages, shows all its lines in D_MSG:
// its text control is tall enough for them and lies inside the window.
TEST(LanguageDialogs, EveryMessageShowsAllItsLinesInBothLanguages) {
    ASSERT_TRUE(screen::ScreenAvailable());
    auto dc = screen::CreateMeasuringContext();
    ASSERT_NE(dc, nullptr);
    int messages = 0;
    std::string_view longest;
    for (const StringEntry& e : EnglishStrings()) {
        // 4427 explains the question (below); the file dialog's own messages go to D_SIMPLE.
        if (e.id == 4427 || e.id >= str::OpenFileCaption) continue;
        if (CharCount(LoadString(e.id)) > MessageDialog::kTextChars) continue;
        ++messages;
        if (CharCount(e.text) > CharCount(longest)) longest = e.text;
        for (Language language : {Language::Stored, Language::English}) {
            const std::string_view text = LoadString(e.id, language);
            MessageDialog m(nullptr, "D_MSG", text);
            ASSERT_TRUE(m.create());
            dc->setFont(m.window()->font());
            const screen::Control& c = *m.item(200);
            const int lines = Lines(*dc, text, c.rect().w);
            EXPECT_GE(lines, 1);
            EXPECT_GE(c.rect().h, lines * dc->lineHeight()) << e.id << " " << text;
            EXPECT_TRUE(Inside(*m.window(), c)) << e.id << " " << text;
            m.destroy();
        }
    }
    EXPECT_GT(messages, 40);
    // The longest English message as it shows.
    MessageDialog m(nullptr, "D_MSG", longest);
    ASSERT_TRUE(m.create());
    m.window()->show();
    unsigned long id = test::WaitForWindow("D_MSG");
    ASSERT_NE(id, 0u);
    test::PumpFor(0.2);
    test::SaveScreenShot("message_dialog_en_longest", id);
    m.destroy();
    test::PumpFor(0.05);
}

// The file dialog's messages of one line in D_SIMPLE, with a drive put in for %s.
TEST(LanguageDialogs, TheFileDialogsMessagesFitTheirLineInBothLanguages) {
    ASSERT_TRUE(screen::ScreenAvailable());
    MessageDialog simple(nullptr, "D_SIMPLE", "x");
    ASSERT_TRUE(simple.create());
    auto dc = screen::CreateMeasuringContext();
    ASSERT_NE(dc, nullptr);
    dc->setFont(simple.window()->font());
    const Rect line = simple.item(200)->rect();
    ASSERT_GT(dc->textWidth("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"), line.w);   // the measure is live
    for (int id : {32005, 32007})
        for (Language language : {Language::Stored, Language::English}) {
            std::string shown(LoadString(id, language));
            if (auto at = shown.find("%s"); at != std::string::npos) shown.replace(at, 2, "d:");
            EXPECT_LE(dc->textWidth(shown), line.w) << id << " " << shown;
        }
    simple.destroy();
    test::PumpFor(0.05);
}

// The question of an unreadable drive as the person sees it in each language: the "more"
// button clicked, the whole explanation in the grown dialog.
TEST(LanguageDialogs, TheQuestionExpandsToItsWholeExplanationInBothLanguages) {
    ASSERT_TRUE(screen::ScreenAvailable());
    auto dc = screen::CreateMeasuringContext();
    ASSERT_NE(dc, nullptr);
    for (Language language : {Language::English, Language::Stored}) {
        const bool english = language == Language::English;
        SCOPED_TRACE(english ? "English" : "stored");
        std::string question(LoadString(str::CannotReadDrive, language));
        question.replace(question.find("%s"), 2, "d:");
        QuestionDialog q(nullptr, "YES_NO", "Retry", "Cancel", question, TextOrId::Id(4427, language));
        ASSERT_TRUE(q.create());
        q.window()->show();
        unsigned long id = test::WaitForWindow("YES_NO");
        ASSERT_NE(id, 0u);
        test::PumpFor(0.1);
        const Rect more = q.item(QuestionDialog::kMoreButton)->rect();
        const screen::Point o = q.window()->clientOrigin();
        test::ClickAt(o.x + more.x + more.w / 2, o.y + more.y + more.h / 2);
        test::PumpFor(0.3);
        const screen::Control& text = *q.item(200);
        EXPECT_EQ(text.text(), LoadString(4427, language));
        dc->setFont(q.window()->font());
        const int lines = Lines(*dc, text.text(), text.rect().w);
        EXPECT_GE(lines, 3);
        EXPECT_GE(text.rect().h, lines * dc->lineHeight());
        EXPECT_TRUE(Inside(*q.window(), text));
        test::SaveScreenShot(english ? "question_expanded_en" : "question_expanded_ru", id);
        q.destroy();
        test::PumpFor(0.05);
    }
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
