// Whole imports with the real progress window and message dialog: the filter's host
// link runs the job for a host window of this test, the person clicks and types.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "model/font_header.h"
#include "app/host_link.h"
#include "model/import_options.h"
#include "pipeline/import_job.h"
#include "gui/gui_support.h"
#include "platform/global_memory.h"
#include "platform/profile.h"
#include "platform/screen/dialog.h"
#include "support/fonts.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/watched_builder.h"
#include "ui/message_dialogs.h"
#include "ui/progress_window.h"

namespace wxr {
namespace {

using screen::Rect;
using screen::Rgb;

const std::string kNimbus = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";

// The font of fonts-urw-base35 the imports read, when it is installed.
std::vector<std::string> Nimbus() {
    // A missing font gives an empty list, which is what WXR_NEED_FONTS is handed.
    return test::FileExists(kNimbus) ? std::vector<std::string>{kNimbus} : std::vector<std::string>{};
}

// A host window in this program, a filter link with the real screens, a private
// runtime directory and TMPDIR.
class ScreenImport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen::ScreenAvailable());
        ASSERT_FALSE(dir.path().empty());
        runtimeEnv.emplace("WXR_RUNTIME_DIR", dir.file("rt").c_str());
        tmpEnv.emplace("TMPDIR", dir.path().c_str());
        options = ImportOptions::Defaults();
        // The job holds plain pointers to the fixture's members, so these must stay alive until
        // the link is gone.
        job.setup.options = &options;
        job.setup.header = &header;
        job.setup.profile = &profile;
        job.setup.progress = &progress;
        job.setup.messages = &messages;
        host = CreateMessageWindow([this](Hwnd, std::uint16_t m, std::uint16_t, std::uint32_t l) {
            if (m == WM_FILTER_RESULT) {
                // The lock guards results only. answered is atomic because the person's thread in
                // the failed import test reads it without the lock.
                std::lock_guard<std::mutex> lock(mutex);
                results.push_back(l);
                answered = true;
            }
            return 0;
        });
        ASSERT_NE(host, 0);
        // onWrite is looked up at each call, so a test can set it after SetUp has built the link.
        // A test that sets none leaves it empty, and calling an empty std::function would throw.
        link = std::make_unique<HostLink>(job, host, 0, -1, test::Watch([this](OutlineBuilder&) {
            if (onWrite) onWrite();
        }));
        ASSERT_TRUE(link->open());
    }
    // The link must go before the rest: its watch uses onWrite, which is declared after link and
    // would otherwise be destroyed first. The environment is put back last.
    void TearDown() override {
        link.reset();
        DestroyMessageWindow(host);
        tmpEnv.reset();
        runtimeEnv.reset();
    }
    // Builds the command line from the host window's number and the path: host 5 and /x/a.pfb give
    // "5 /x/a.pfb". The tests look at results straight after this call.
    void Import(const std::string& font) {
        CommandLine cl = ParseCommandLine(std::to_string(host) + " " + font);
        link->runCommandLineJob(cl);
    }
    // TMPDIR points at this directory, so temporary files left by a job would show here. rfind
    // with position 0 matches only names that begin with ZEZ, and subdirectories are not searched.
    std::vector<std::string> ExchangeFiles() const {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("ZEZ", 0) == 0) v.push_back(e.path());
        return v;
    }

    // Must stay above profile, whose initialiser calls dir.file: members are built in the order of
    // their declaration.
    test::TempDir dir;
    std::optional<test::ScopedEnv> runtimeEnv, tmpEnv;   // set while the test runs
    ImportOptions options;
    FontHeader header;
    Profile profile{dir.file("gxw.ini")};
    WindowProgressScreen progress;
    WindowMessageScreen messages;
    ImportJob job;
    Hwnd host = 0;
    std::unique_ptr<HostLink> link;
    std::function<void()> onWrite;   // called before every builder's Write while a font is imported
    std::mutex mutex;
    std::vector<std::uint32_t> results;
    std::atomic<bool> answered{false};
};

// Each channel may be off by up to 8: 192 matches 184 to 200, but not 201.
bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; }

// Dark pixels (text ink) in a rectangle of the screen.
int Ink(const test::ScreenShot& s, Rect r) {
    // A pixel counts only when all three channels are below 100, so a strong red does not. The
    // right and bottom bounds are exclusive, and the rectangle must lie on the screen because at()
    // checks nothing.
    int n = 0;
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x) {
            Rgb c = s.at(x, y);
            if (c.r < 100 && c.g < 100 && c.b < 100) ++n;
        }
    return n;
}

// A rectangle of the template (dialog units) on the screen.
Rect OnScreen(screen::Dialog& d, Rect units) {
    // The mapped rectangle is relative to the client area. With the client origin at 400,300 a
    // mapped corner of 10,20 lands at 410,320; the size is unchanged.
    Rect r = d.mapDialogRect(units);
    screen::Point o = d.clientOrigin();
    return {o.x + r.x, o.y + r.y, r.w, r.h};
}

TEST_F(ScreenImport, ProgressWindowIsCentredWithItsPanelsAndShowsTheFontAndMovingCounters) {
    WXR_NEED_FONTS(Nimbus(), "fonts-urw-base35");
    struct Seen {
        std::string font, chars;
        test::ScreenShot shot;
        Rect window;
    };
    std::vector<Seen> seen;
    int glyphs = 0;
    onWrite = [&] {
        ++glyphs;
        // Two moments far enough apart for the character counter to differ between them.
        if (glyphs != 20 && glyphs != 300) return;
        ProgressWindow* w = progress.window();
        // A failed ASSERT inside the lambda leaves only the lambda and the import goes on. The
        // check for two entries in seen catches the picture that is then absent.
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->window(), nullptr);
        // The job is in the middle of a Write here, and WaitForWindow only polls through xdotool
        // without serving our windows, so waiting events are served first.
        w->window()->pumpPending();
        unsigned long id = test::WaitForWindow("STATUSC");
        ASSERT_NE(id, 0u);
        test::PumpFor(0.05);
        Seen s;
        // Texts and pixels are taken in the same pause of the job, so they describe the same state
        // of the window.
        s.font = w->handle(ProgressControl::FontLine)->text();
        s.chars = w->handle(ProgressControl::CharsCounter)->text();
        s.shot = test::TakeScreenShot();
        s.window = test::WindowGeometry(id);
        if (glyphs == 300) test::SaveScreenShot("progress_window", id);
        seen.push_back(std::move(s));
    };
    // Room for all of the font's glyphs, so that no note on glyphs left out waits for a click.
    options.setMaxGlyphs(1000);
    Import(kNimbus);
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NE(results[0], 0u) << "the import succeeds";

    // Centred on the 1024 x 768 screen.
    const Seen& a = seen[0];
    // Integer division rounds down: a window 301 wide is expected at (1024 - 301) / 2 = 361.
    EXPECT_EQ(a.window.x, (1024 - a.window.w) / 2);
    EXPECT_EQ(a.window.y, (768 - a.window.h) / 2);

    // The template's panels, their edges in the dialog colours. The window is gone now:
    // rebuild the geometry from a fresh one at the same place.
    ProgressWindow probe;
    ASSERT_TRUE(probe.create());
    screen::Dialog& d = *probe.window();
    // Only with equal rectangles can positions worked out from the probe be used on the earlier
    // screenshots.
    ASSERT_EQ(d.windowRect(), a.window);
    struct Panel { Rect units; bool raised; };
    // In dialog units the two raised panels stack to 68 + 17 = 85 in height. The three sunken ones
    // lie in the upper panel with 4 units free on either side: 4 + 138 + 4 = 146.
    for (Panel p : {Panel{{0, 0, 146, 68}, true}, Panel{{4, 4, 138, 14}, false}, Panel{{4, 20, 138, 14}, false},
                    Panel{{4, 36, 138, 28}, false}, Panel{{0, 68, 146, 17}, true}}) {
        Rect r = OnScreen(d, p.units);
        // A raised panel is white at the top and left and grey at the bottom and right; a sunken
        // one swaps the two.
        Rgb light = p.raised ? screen::kWhite : screen::kGrey, dark = p.raised ? screen::kGrey : screen::kWhite;
        // The edges are sampled away from the corners, where a light and a dark line meet.
        int mx = r.x + r.w / 3, my = r.y + r.h / 2;
        EXPECT_TRUE(Near(a.shot.at(mx, r.y), light)) << "top edge of panel at " << p.units.x << "," << p.units.y;
        EXPECT_TRUE(Near(a.shot.at(r.x, my), light)) << "left edge of panel at " << p.units.x << "," << p.units.y;
        // bottom() and right() lie one past the rectangle, so the last row and column are at minus
        // 1.
        EXPECT_TRUE(Near(a.shot.at(mx, r.bottom() - 1), dark)) << "bottom edge at " << p.units.x << "," << p.units.y;
        EXPECT_TRUE(Near(a.shot.at(r.right() - 1, my), dark)) << "right edge at " << p.units.x << "," << p.units.y;
        EXPECT_TRUE(Near(a.shot.at(r.x + 2, r.y + 2), screen::kLightGrey)) << "face inside " << p.units.x;
    }
    // The Cancel button: a raised plate (white top and left, black bottom and right).
    Rect cancel = OnScreen(d, {50, 70, 51, 13});
    // The offset of 5 pixels keeps the samples clear of the corners.
    EXPECT_TRUE(Near(a.shot.at(cancel.x + 5, cancel.y), screen::kWhite));
    EXPECT_TRUE(Near(a.shot.at(cancel.x + 5, cancel.bottom() - 1), screen::kBlack));
    EXPECT_TRUE(Near(a.shot.at(cancel.right() - 1, cancel.y + 5), screen::kBlack));
    EXPECT_GT(Ink(a.shot, cancel), 10) << "the caption is drawn";

    // The font's name in line 200, the character counter moving.
    EXPECT_EQ(a.font, "NimbusSans-Regular");
    EXPECT_GT(Ink(a.shot, OnScreen(d, {9, 6, 129, 10})), 30);
    // The texts show that the counter's value changed; the pixel count further down shows that the
    // change was also painted.
    EXPECT_NE(seen[0].chars, seen[1].chars);
    Rect counter = OnScreen(d, {24, 50, 26, 10});
    int differing = 0;
    for (int y = counter.y; y < counter.bottom(); ++y)
        for (int x = counter.x; x < counter.right(); ++x)
            if (!(seen[0].shot.at(x, y) == seen[1].shot.at(x, y))) ++differing;
    EXPECT_GT(differing, 5) << "the drawn counter changed";
}

TEST_F(ScreenImport, CaptionsAreBackAfterTheAfmFileAndTheCornerStaysEmpty) {
    // The sample font has an AFM beside it: while it is read the captions say Kern and
    // Track; the glyphs are read under Subrs and Hints again.
    std::vector<std::string> labels;
    onWrite = [&] {
        // Takes the captions at the first Write only, the earliest point here at which a Kern or
        // Track left over from the AFM would show.
        if (!labels.empty()) return;
        ProgressWindow* w = progress.window();
        for (auto c : {ProgressControl::SubrsLabel, ProgressControl::HintsLabel, ProgressControl::CornerLabel})
            labels.push_back(w->handle(c)->text());
    };
    Import(test::SampleFontPath());
    // If no Write came at all, labels would be empty and this would fail too.
    EXPECT_EQ(labels, (std::vector<std::string>{"Subrs", "Hints", ""}));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NE(results[0], 0u);
}

TEST_F(ScreenImport, CancelClickEndsTheJobAtItsNextPollWithoutMessageOrFile) {
    WXR_NEED_FONTS(Nimbus(), "fonts-urw-base35");
    int glyphs = 0, clickedAt = 0;
    onWrite = [&] {
        ++glyphs;
        // The click is sent once, from inside the fifth Write, while the job is under way.
        if (glyphs != 5) return;
        ProgressWindow* w = progress.window();
        ASSERT_NE(w, nullptr);
        w->window()->pumpPending();
        ASSERT_NE(test::WaitForWindow("STATUSC"), 0u);
        screen::Control* cancel = w->window()->item(ProgressWindow::kCancelButton);
        Rect r = cancel->rect();
        screen::Point o = w->window()->clientOrigin();
        // Aims at the middle of the button: client origin 400,300 and a button at 100,140 sized 60
        // by 20 give 530,450. ClickAt only queues input at the X server; the job notices it when
        // it next serves events.
        test::ClickAt(o.x + r.x + r.w / 2, o.y + r.y + r.h / 2);
        // Reached only when the assertions above held, so a value of 5 later proves that the click
        // was sent.
        clickedAt = glyphs;
    };
    Import(kNimbus);
    ASSERT_EQ(clickedAt, 5);
    // The bound is loose because the job may write more glyphs before it polls, yet it is well
    // short of the whole font.
    EXPECT_LT(glyphs, 400) << "the job stopped soon after the click (NimbusSans has over 800 glyphs)";
    EXPECT_EQ(job.status.ErrorCode, 8401);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], 0u) << "the host gets no result";
    EXPECT_TRUE(ExchangeFiles().empty());
    EXPECT_FALSE(test::WindowShown("D_MSG"));
    EXPECT_FALSE(test::WindowShown("STATUSC")) << "the window is closed after the job";
}

TEST_F(ScreenImport, FailedImportShowsItsMessageBeforeTheHostIsAnswered) {
    WXR_NEED_FONTS(Nimbus(), "fonts-urw-base35");
    ASSERT_TRUE(test::HaveProgram("t1ascii"));
    std::string pfa = dir.file("cut.pfa");
    std::string whole = test::Capture("t1ascii " + test::ShellQuote(kNimbus));
    // Makes sure that the cut to 40000 bytes below really removes a large part of the font.
    ASSERT_GT(whole.size(), 60000u);
    ASSERT_TRUE(test::WriteFile(pfa, whole.substr(0, 40000)));

    // Starts as true so that the test fails when the dialog never appears and the person's thread
    // returns early.
    std::atomic<bool> answeredBeforeKey{true};
    test::ScreenShot shot;
    Rect where;
    // Import does not return while the message is open, so the key press has to come from another
    // thread.
    auto person = std::async(std::launch::async, [&] {
        unsigned long id = test::WaitForWindow("D_MSG");
        if (id == 0) return;
        // Must be read before the Return key is sent; afterwards the host may be answered at any
        // moment.
        answeredBeforeKey = answered.load();
        where = test::WindowGeometry(id);
        shot = test::TakeScreenShot();
        test::SaveScreenShot("message_dialog", id);
        test::KeyTo(id, "Return");
    });
    Import(pfa);
    // Joins the person's thread before shot and where are read here, as they are written there
    // without a lock.
    person.get();
    EXPECT_FALSE(answeredBeforeKey) << "the host is answered only after the message is closed";
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], 0u);
    EXPECT_TRUE(ExchangeFiles().empty());
    ASSERT_GT(where.w, 0);
    EXPECT_EQ(where.x, (1024 - where.w) / 2);
    EXPECT_EQ(where.y, (768 - where.h) / 2);
    // "Неожиданный конец файла." drawn in the upper panel.
    EXPECT_GT(Ink(shot, {where.x, where.y, where.w, where.h / 2}), 80);
}

}  // namespace
}  // namespace wxr

namespace wxr {
namespace {

// The programs as a person starts them: wxr-host with the display in its environment.
TEST(HostProgramScreen, MessageOfAFailedImportComesBeforeTheResultLine) {
    WXR_NEED_FONTS(Nimbus(), "fonts-urw-base35");
    test::TempDir dir;
    std::string pfa = dir.file("cut.pfa");
    std::string whole = test::Capture("t1ascii " + test::ShellQuote(kNimbus));
    ASSERT_GT(whole.size(), 60000u);
    ASSERT_TRUE(test::WriteFile(pfa, whole.substr(0, 40000)));
    std::string out = dir.file("out.txt"), rc = dir.file("rc.txt");
    // The subshell runs in the background, so RunShell returns while the program still waits at
    // its message. The exit status goes to rc.txt after the program ends, which makes that file
    // the sign of its end.
    std::string cmd = "(cd " + test::ShellQuote(dir.path()) + " && TMPDIR=" + test::ShellQuote(dir.path()) +
                      " WXR_RUNTIME_DIR=" + test::ShellQuote(dir.file("rt")) + " " +
                      test::ShellQuote(test::ProgramPath("wxr-host")) + " import " + test::ShellQuote(pfa) + " > " +
                      test::ShellQuote(out) + " 2>&1; echo $? > " + test::ShellQuote(rc) + ") &";
    // This 0 only says that the background job was launched; the program's own status is read from
    // rc.txt.
    ASSERT_EQ(test::RunShell(cmd), 0);
    unsigned long id = test::WaitForWindow("D_MSG", 20);
    ASSERT_NE(id, 0u) << test::ReadFile(out);
    std::string before = test::ReadFile(out);
    // The started line proves that output reaches the file while the program is running. Without
    // it, the absence of a result line would prove nothing.
    EXPECT_NE(before.find("WM_FILTER_STARTED"), std::string::npos);
    EXPECT_EQ(before.find("WM_FILTER_RESULT"), std::string::npos) << "no answer while the message shows";
    test::KeyTo(id, "Escape");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!test::FileExists(rc) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(test::FileExists(rc));
    // The shell creates rc.txt before echo writes into it, so the file can exist and still be
    // empty for a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(test::ReadFile(rc), "1\n") << "no result came";
    EXPECT_NE(test::ReadFile(out).find("WM_FILTER_RESULT 0"), std::string::npos) << test::ReadFile(out);
    EXPECT_FALSE(test::WindowShown("D_MSG"));
}

}  // namespace
}  // namespace wxr
