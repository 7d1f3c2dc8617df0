// The custom controls on a real screen, driven with real clicks: spin buttons, picture
// check boxes, the "@MORE" picture button, the question dialog's expansion and the
// help balloon.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <set>

#include "gui/gui_support.h"
#include "platform/screen/dialog.h"
#include "platform/screen/text_lines.h"
#include "resources/pictures.h"
#include "resources/strings.h"
#include "ui/custom_controls.h"
#include "ui/dialog_base.h"
#include "ui/help_balloon.h"
#include "ui/message_dialogs.h"

namespace wxr {
namespace {

using namespace screen;

// Shows real dialogs on an X screen, sends them real pointer and key events, then checks control
// state, notifications and screen pixels. Templates describe the dialogs, and small DialogBase
// subclasses record or answer what the controls report. A test creates and shows its dialog, waits
// for the window by name, sends input through the helpers in test::, and pumps events until the
// effect is there. Control rectangles are relative to the client area, so the client origin is
// added before a click or a pixel comparison. Dialogs that block until answered are driven from a
// second thread.
constexpr std::uint32_t kChild = ws::Child | ws::Visible;


// A dialog of the filter's look with one control of each custom kind.
DialogTemplate TestTemplate() {
    // The ids matter to the tests: the spin button 1010 serves the edit field 10, and the static
    // 1000 is the one whose width the help balloon may take. Item 500 gets its picture through the
    // "@" caption.
    DialogTemplate t;
    t.name = "WXR_TEST";
    t.style = ws::Popup | ws::Border;
    t.cx = 160;
    t.cy = 90;
    t.items = {
        MakeDialogItem(0xFFFF, "UpPlate", kChild, 0, 0, 160, 90),
        MakeDialogItem(10, "edit", kChild | ws::TabStop, 8, 8, 50, 12, "0"),
        MakeDialogItem(1010, "TCONTROL", kChild | 257, 60, 8, 9, 24),
        MakeDialogItem(20, "button", kChild | ws::TabStop | bs::AutoCheckBox, 8, 40, 90, 12, "Вставлять"),
        MakeDialogItem(500, "button", kChild | ws::TabStop | bs::PushButton, 8, 60, 16, 12, "@MORE"),
        MakeDialogItem(1000, "static", kChild | ss::Left, 8, 76, 140, 10, "Подсказка"),
    };
    return t;
}

// Opens help text 2 and on at a right-button press over a control.
class TestDialog : public DialogBase {
public:
    TestDialog() : DialogBase(nullptr, TestTemplate()) {}
    // The control is tested for null first, since an event can arrive with no control under the
    // pointer. Only a right press on control 20 returns true; everything else returns false.
    bool mouse(Dialog&, Control* c, const MouseEvent& e) override {
        if (c != nullptr && c->id() == 20 && e.kind == MouseKind::Down && e.button == MouseButton::Right) {
            ShowHelpBalloon(*this, helpTexts, 2);
            return true;
        }
        return false;
    }
    // Empty until a test assigns a function from text number to text; it has to be set before the
    // right press that reads it.
    HelpTextSource helpTexts;
};

// Gives each test a fresh, visible TestDialog, so that checks, properties and texts set by one
// test do not reach the next.
class Controls : public ::testing::Test {
protected:
    // The window must be on the screen before any pointer input is sent, hence the wait by name
    // after show(). A failed ASSERT here makes the test framework skip the test body, so the tests
    // can use the dialog without checking it again.
    void SetUp() override {
        ASSERT_TRUE(ScreenAvailable());
        ASSERT_TRUE(dialog.create());
        dialog.centreOnScreen();
        dialog.window()->show();
        ASSERT_NE(test::WaitForWindow("WXR_TEST"), 0u);
        test::PumpFor(0.05);
    }
    // Dereferences the item directly, so id must be one of those in TestTemplate.
    Control& C(int id) { return *dialog.item(id); }
    // The control's rectangle on the screen.
    Rect Place(int id) {
        // Adds the client origin to the control's own rectangle. The result serves both for clicks
        // and for reading screenshots, which use screen coordinates.
        Rect r = C(id).rect();
        Point o = dialog.window()->clientOrigin();
        return {o.x + r.x, o.y + r.y, r.w, r.h};
    }
    // Pumping after the redraw request lets the painting reach the screen; a screenshot taken
    // straight away could still show the old state.
    void Redrawn() {
        dialog.window()->redraw();
        test::PumpFor(0.08);
    }
    TestDialog dialog;
};

TEST_F(Controls, SpinButtonStepsTheFieldOncePerClick) {
    ASSERT_NE(dynamic_cast<SpinButton*>(C(1010).behavior()), nullptr) << "field 10 has its arrows on 1010";
    struct Case { const char* before; bool up; const char* after; };
    // A field with a fraction is rewritten with two decimals: "2.5" up gives "3.50", while "7"
    // gives "8". "9999.5" up would be 10000.5, past the limit, so the value stays and only its
    // form changes to "9999.50". An empty field counts as 0, and text that is no number is left
    // alone.
    const Case cases[] = {
        {"2.5", true, "3.50"},   {"7", true, "8"},         {"3", false, "2"},    {"-2.25", false, "-3.25"},
        // A step out of -10000..10000 changes nothing; the release rewrites the normal form.
        {"10000", true, "10000"}, {"-10000", false, "-10000"}, {"9999.5", true, "9999.50"},
        {"", true, "1"},          {"abc", true, "abc"},
    };
    Rect arrows = Place(1010);
    for (const Case& c : cases) {
        C(10).setText(c.before);
        // Takes the focus away from field 10 first. Otherwise the focus left there by the previous
        // case would end the wait below before this click had been handled.
        C(20).focus();
        // Three pixels inside the top edge hits the up arrow, three inside the bottom edge the
        // down arrow.
        int y = c.up ? arrows.y + 3 : arrows.bottom() - 3;
        test::ClickAt(arrows.x + 7, y);
        // The release gives the field the focus: the click is over.
        ASSERT_TRUE(test::PumpUntil([&] { return C(10).hasFocus(); }, 3)) << c.before;
        EXPECT_EQ(C(10).text(), c.after) << c.before << (c.up ? " up" : " down");
    }
}

// The picture strip's frame k matches the screen at (x, y), and no other frame does.
int ShownFrame(const test::ScreenShot& s, const Picture& strip, int frames, int x, int y) {
    // The strip holds its frames side by side, so frame k starts at column k * fw. Returns the
    // index of the single matching frame, -1 when none matches and -2 when two do. With frames = 1
    // a result of 0 simply means that the whole picture is there.
    int fw = strip.width / frames, found = -1;
    for (int k = 0; k < frames; ++k) {
        bool same = true;
        for (int py = 0; py < strip.height && same; ++py)
            for (int px = 0; px < fw && same; ++px) same = s.at(x + px, y + py) == strip.at(k * fw + px, py);
        if (same) {
            if (found >= 0) return -2;   // two frames alike: the test could not tell
            found = k;
        }
    }
    return found;
}

TEST_F(Controls, PictureCheckBoxShowsTheFrameOfItsState) {
    const Picture* strip = LoadPicture("BMP_CHECKBOX");
    ASSERT_NE(strip, nullptr);
    Rect box = Place(20);
    // The picture is expected at the left edge of the control and centred in its height, so the
    // comparison starts at this row.
    int py = box.y + (box.h - strip->height) / 2;
    struct Case { int checked; bool enabled; bool held; int frame; };
    // The frame number is the check state, plus 2 while pressed, plus 4 when disabled: checked and
    // pressed gives 1 + 2 = 3, checked and disabled gives 1 + 4 = 5.
    for (Case c : {Case{0, true, false, 0}, Case{1, true, false, 1}, Case{0, true, true, 2}, Case{1, true, true, 3},
                   Case{0, false, false, 4}, Case{1, false, false, 5}}) {
        // State and enabling are set anew in each round, because releasing the button at the end
        // of a held case may toggle the box.
        C(20).setChecked(c.checked);
        C(20).enable(c.enabled);
        if (c.held) {
            // Only the press is sent here. The button stays down through the redraw and the
            // screenshot, and the wait for pressed() makes sure the press has arrived before the
            // picture is judged.
            test::Xdo("mousemove " + std::to_string(box.x + 4) + " " + std::to_string(py + 4) + " mousedown 1");
            ASSERT_TRUE(test::PumpUntil([&] { return C(20).pressed(); }, 3));
        }
        Redrawn();
        EXPECT_EQ(ShownFrame(test::TakeScreenShot(), *strip, 6, box.x, py), c.frame)
            << "checked " << c.checked << (c.enabled ? "" : " disabled") << (c.held ? " pressed" : "");
        // The release must be handled before the next round, or that round would begin with the
        // box still pressed.
        if (c.held) {
            test::Xdo("mouseup 1");
            test::PumpUntil([&] { return !C(20).pressed(); }, 3);
        }
    }
}

TEST_F(Controls, ClickTogglesACheckBoxUnlessItIsMarkedClick) {
    Rect box = Place(20);
    struct Case { bool click; int after; };
    for (Case c : {Case{false, 1}, Case{true, 0}}) {
        C(20).setChecked(0);
        C(20).enable(true);
        // With the "CLICK" property set, a click leaves the check state as it was, so 0 stays 0;
        // without it the same click turns 0 into 1.
        if (c.click) C(20).setProperty("CLICK", 1);
        else C(20).removeProperty("CLICK");
        test::ClickAt(box.x + 4, box.y + box.h / 2);
        // A fixed wait, because the marked case expects no change and so offers no condition to
        // wait for.
        test::PumpFor(0.15);
        EXPECT_EQ(C(20).checked(), c.after) << (c.click ? "CLICK" : "plain");
    }
}

TEST_F(Controls, MoreButtonShowsFrameZeroAndFrameOneWhenDisabled) {
    const Picture* more = LoadPicture("MORE");
    ASSERT_NE(more, nullptr);
    Rect b = Place(500);
    // The strip has two frames, so one is half its width; the position below centres that frame in
    // the button both ways.
    int fw = more->width / 2;
    int x = b.x + (b.w - fw) / 2, y = b.y + (b.h - more->height) / 2;
    for (auto [enabled, frame] : {std::pair{true, 0}, std::pair{false, 1}}) {
        C(500).enable(enabled);
        Redrawn();
        EXPECT_EQ(ShownFrame(test::TakeScreenShot(), *more, 2, x, y), frame) << (enabled ? "enabled" : "disabled");
    }
}

TEST_F(Controls, HelpBalloonOpensAtThePointerWhileTheButtonIsHeld) {
    // The "@" at the end of text 2 asks for the next number: text 3 is joined on in its place.
    // Text 3 has no such mark, so the chain ends there. The "~" marks stay in the joined text that
    // text() returns.
    std::map<int, std::string> texts = {{2, "~BОкно ~Nпомощи: текст, который ~Iобъясняет@"},
                                        {3, " флажок ~Rи ~Lпереносит строки."}};
    dialog.helpTexts = [&](int n) { return texts.count(n) ? texts[n] : std::string(); };
    Rect box = Place(20);
    int mx = box.x + box.w / 2, my = box.y + box.h / 2;
    // X button 3 is the right button. It is pressed and not released, since the balloon lives only
    // while it is held.
    test::Xdo("mousemove " + std::to_string(mx) + " " + std::to_string(my) + " mousedown 3");
    ASSERT_TRUE(test::PumpUntil([] { return HelpBalloon::Active() != nullptr; }, 3));
    HelpBalloon* b = HelpBalloon::Active();
    EXPECT_EQ(b->text(), "~BОкно ~Nпомощи: текст, который ~Iобъясняет флажок ~Rи ~Lпереносит строки.");
    // A pop-up has no class name of its own (the window manager never sees it).
    unsigned long id = b->popup()->nativeId();
    ASSERT_NE(id, 0u);
    test::PumpFor(0.1);
    EXPECT_TRUE(test::WindowViewable(id));
    Rect r = test::WindowGeometry(id);
    test::ScreenShot s = test::TakeScreenShot();
    test::SaveScreenShot("help_balloon");
    // Inside the dialog, as near the pointer as it can be.
    Rect d = dialog.window()->windowRect();
    // These four limits together say that the balloon lies wholly within the dialog's window
    // rectangle.
    EXPECT_GE(r.x, d.x);
    EXPECT_GE(r.y, d.y);
    EXPECT_LE(r.right(), d.right());
    EXPECT_LE(r.bottom(), d.bottom());
    // Three widths are accepted: two fixed ones, and that of the static 1000 plus 2 pixels.
    EXPECT_TRUE(r.w == 162 || r.w == 302 || r.w == C(1000).rect().w + 2) << r.w;
    // Thin border, grey face with a white line, the green rounded panel 5 pixels in.
    EXPECT_EQ(s.at(r.x, r.y + r.h / 2), kBlack);
    EXPECT_EQ(s.at(r.x + 1, r.y + r.h / 2), kWhite);
    EXPECT_EQ(s.at(r.right() - 2, r.y + r.h / 2), kGrey);
    EXPECT_EQ(s.at(r.x + 3, r.y + r.h / 2), kLightGrey);
    EXPECT_EQ(s.at(r.x + 1 + 5, r.y + r.h / 2), kBlack);
    EXPECT_EQ(s.at(r.x + 1 + 7, r.y + r.h - 10), (Rgb{127, 255, 127}));
    // Counts dark pixels as ink. The panel's fill has green 255 and so never counts, and the
    // margin of 10 keeps the border and the panel's straight edges out.
    int ink = 0;
    for (int y = r.y + 10; y < r.bottom() - 10; ++y)
        for (int x = r.x + 10; x < r.right() - 10; ++x)
            if (s.at(x, y).g < 80) ++ink;
    EXPECT_GT(ink, 100) << "the text is drawn";
    test::Xdo("mouseup 3");
    EXPECT_TRUE(test::PumpUntil([] { return HelpBalloon::Active() == nullptr; }, 3));
    test::PumpFor(0.05);
    EXPECT_FALSE(test::WindowViewable(id));
}

// The question dialog: its "more" button and its answers.
class Question : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ScreenAvailable()); }
};

// The lines of text in control c of dialog d, wrapped as the static draws them.
int LinesOf(Dialog& d, Control& c, std::string_view text) {
    // The width of a line depends on the font, so the measuring context must take the dialog's
    // font before the text is broken at the control's width.
    auto dc = CreateMeasuringContext();
    dc->setFont(d.font());
    return static_cast<int>(BreakTextLines(text, c.rect().w, [&](std::string_view s) { return dc->textWidth(s); }).size());
}

TEST_F(Question, MoreButtonExpandsOnceByThreeTimesTheQuestionHeightOrWhatTheTextNeeds) {
    // With empty details the button is disabled and nothing may move. The same checks then run
    // with a growth of 0, which proves that the clicks had no effect.
    struct Case { std::string details; bool expands; };
    // The drive's explanation (4427) takes more than four lines in DejaVu Sans: the
    // expansion is what its lines need, so that its last word shows.
    for (const Case& c : {Case{"Выбранный диск недоступен. Для повтора нажмите кнопку Retry.", true}, Case{"", false},
                          Case{std::string(LoadString(4427)), true}}) {
        QuestionDialog q(nullptr, "YES_NO", "Retry", "Cancel", "Can't read drive A:", c.details);
        ASSERT_TRUE(q.create());
        q.window()->show();
        ASSERT_NE(test::WaitForWindow("YES_NO"), 0u);
        test::PumpFor(0.05);
        std::map<int, Rect> before;
        // Taken before any click, as the base that the growth d is added to below.
        for (int id : {1, 2, 200, 500, 65532, 65533}) before[id] = q.item(id)->rect();
        Rect win = q.window()->windowRect();
        EXPECT_EQ(q.item(500)->enabled(), c.expands);
        int h = before[200].h;
        // The second click must change nothing, as the dialog expands once. The button's place is
        // read again in each round because the first click moves it down.
        for (int click = 0; click < 2; ++click) {
            Rect m = q.item(500)->rect();
            Point o = q.window()->clientOrigin();
            test::ClickAt(o.x + m.x + m.w / 2, o.y + m.y + m.h / 2);
            test::PumpFor(0.15);
        }
        auto dc = CreateMeasuringContext();
        dc->setFont(q.window()->font());
        const int lineH = dc->lineHeight();
        const int need = LinesOf(*q.window(), *q.item(200), c.details) * lineH;
        // The field grows by three times its height h, or by more when the text needs it. With h =
        // 40, a need of 100 gives max(120, 60) = 120 and a field of 160; a need of 200 gives
        // max(120, 160) = 160 and a field of 200.
        int d = c.expands ? std::max(3 * h, need - h) : 0;
        if (c.expands) {
            EXPECT_LE(need, h + d) << "every line of the explanation shows";
        }
        // The answer buttons, the "more" button and 65533 keep their size and move down by d.
        for (int id : {1, 2, 500, 65533}) {
            Rect r = before[id];
            EXPECT_EQ(q.item(id)->rect(), (Rect{r.x, r.y + d, r.w, r.h})) << "control " << id;
        }
        // The text field 200 and control 65532 keep their top edge and grow by d instead.
        for (int id : {200, 65532}) {
            Rect r = before[id];
            EXPECT_EQ(q.item(id)->rect(), (Rect{r.x, r.y, r.w, r.h + d})) << "control " << id;
        }
        // The window grows at its bottom edge only; its top stays where it was.
        Rect now = q.window()->windowRect();
        EXPECT_EQ(now.h, win.h + d);
        EXPECT_EQ(now.y, win.y);
        EXPECT_FALSE(q.item(500)->enabled());
        // Expanding puts the explanation in place of the question, in the same control, and
        // changes its alignment from centred to left.
        EXPECT_EQ(q.item(200)->text(), c.expands ? c.details : "Can't read drive A:");
        EXPECT_EQ(q.item(200)->style() & ss::KindMask, c.expands ? ss::Left : ss::Center);
        if (c.expands) {
            EXPECT_TRUE(q.item(1)->hasFocus());
            EXPECT_TRUE(q.item(1)->isDefault());
            // More than 4 * h is the case where the text's need, not the threefold height, decided
            // the growth, so it gets a picture of its own.
            test::SaveScreenShot(need > 4 * h ? "question_expanded_4427" : "question_expanded", q.window()->nativeId());
        }
    }
}

TEST_F(Question, AnswersByButtonAndKey) {
    struct Case { const char* act; int answer; };
    for (Case c : {Case{"Return", 1}, Case{"Escape", 2}, Case{"button 2", 2}, Case{"button 1", 1}}) {
        // AskQuestion does not return until it is answered, so the answer has to come from another
        // thread. That thread waits for the window by name before it acts.
        auto person = std::async(std::launch::async, [&] {
            unsigned long w = test::WaitForWindow("YES_NO");
            ASSERT_NE(w, 0u);
            std::string act = c.act;
            // An act beginning with "button" is a click; any other is the name of a key sent to
            // the window.
            if (act.rfind("button", 0) == 0) {
                Rect g = test::WindowGeometry(w);
                // Buttons 1 and 2 of the template: 8,16 and 56,16, 40 x 12 dialog units.
                int bx = act == "button 1" ? 28 : 76;
                // Aims at the middle of a button: 8 + 40/2 = 28 or 56 + 40/2 = 76 across, 16 +
                // 12/2 = 22 down. Multiplying by the window's size and dividing by 122 and 30
                // turns dialog units into pixels; in a window 244 pixels wide, 28 becomes 56.
                test::ClickAt(g.x + bx * g.w / 122, g.y + 22 * g.h / 30);
            } else {
                test::KeyTo(w, act);
            }
        });
        int r = AskQuestion(nullptr, "YES_NO", "Retry", "Cancel", TextOrId::Id(32006, Language::Stored), TextOrId::Id(4427, Language::Stored));
        // Waits for the other thread to end before the loop goes on, as it reads the case by
        // reference.
        person.get();
        EXPECT_EQ(r, c.answer) << c.act;
    }
}

TEST_F(Question, AWindowClosedWithoutAnAnswerIsNo) {
    // The window goes away under the dialog (destroyed by another client): the answer is
    // 2, as for Escape, and the dialog ends at once.
    struct Case {
        const char* window;
        std::function<int()> run;
    };
    // All three kinds of dialog must give 2 when their window vanishes, the two message dialogs
    // included, although those ask no question.
    const Case cases[] = {
        {"YES_NO", [] { return AskQuestion(nullptr, "YES_NO", "Retry", "Cancel", TextOrId::Id(32006, Language::Stored),
                                           TextOrId::Id(4427, Language::Stored)); }},
        {"D_MSG", [] { return ShowMessageDialog(nullptr, "D_MSG", "Ошибка чтения файла."); }},
        {"D_SIMPLE", [] { return ShowMessageDialog(nullptr, "D_SIMPLE", "Drive A: doesn't exist"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        auto person = std::async(std::launch::async, [&] {
            unsigned long w = test::WaitForWindow(c.window);
            ASSERT_NE(w, 0u);
            test::Xdo("windowclose " + std::to_string(w));
        });
        // The time measured covers the window's appearance, its closing and the return of the
        // dialog. The limit catches a dialog that goes on waiting for events from a window that no
        // longer exists.
        auto start = std::chrono::steady_clock::now();
        int r = c.run();
        person.get();
        EXPECT_EQ(r, 2);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_FALSE(test::WindowShown(c.window));
    }
}

}  // namespace
}  // namespace wxr

namespace wxr {
namespace {

// TCONTROL labels with a picture caption: where the picture lands, by style.
DialogTemplate LabelTemplate() {
    // Items 1 to 4 share one picture and size and differ only in the low style bits, so a
    // difference in position comes from the style alone. Item 5 has the style of item 4 but no
    // caption.
    DialogTemplate t;
    t.name = "WXR_LABELS";
    t.style = ws::Popup;
    t.cx = 120;
    t.cy = 80;
    t.items = {
        MakeDialogItem(1, "TCONTROL", kChild | 1, 4, 4, 60, 14, "@SCR_BMPT"),
        MakeDialogItem(2, "TCONTROL", kChild | 2, 4, 20, 60, 14, "@SCR_BMPT"),
        MakeDialogItem(3, "TCONTROL", kChild | 12, 4, 36, 60, 14, "@SCR_BMPT"),
        MakeDialogItem(4, "TCONTROL", kChild | 6, 4, 52, 60, 14, "@SCR_BMPT"),
        MakeDialogItem(5, "TCONTROL", kChild | 6, 70, 4, 40, 14, ""),
        MakeDialogItem(6, "button", kChild | bs::PushButton, 70, 24, 40, 14, "#SCR_BMPB"),
    };
    return t;
}

TEST(Labels, PictureCaptionsSitWhereTheStyleSays) {
    ASSERT_TRUE(ScreenAvailable());
    DialogBase d(nullptr, LabelTemplate());
    ASSERT_TRUE(d.create());
    d.window()->show();
    ASSERT_NE(test::WaitForWindow("WXR_LABELS"), 0u);
    test::PumpFor(0.1);
    const Picture* up = LoadPicture("SCR_BMPT");
    ASSERT_NE(up, nullptr);
    test::ScreenShot s = test::TakeScreenShot();
    Point o = d.window()->clientOrigin();
    struct Case { int id; const char* where; };
    for (Case c : {Case{1, "centre"}, Case{2, "right"}, Case{3, "left"}, Case{4, "centre"}}) {
        Rect r = d.item(c.id)->rect();
        std::string w = c.where;
        // The expected left edge within the control: 0, the room left over, or half of it. For a
        // control 90 wide and a picture 14 wide that is 0, 76 or 38.
        int x = w == "left" ? 0 : w == "right" ? r.w - up->width : (r.w - up->width) / 2;
        EXPECT_EQ(ShownFrame(s, *up, 1, o.x + r.x + x, o.y + r.y + (r.h - up->height) / 2), 0) << "style of " << c.id;
    }
    // Style 6 without a picture: white inside a black outline.
    Rect box = d.item(5)->rect();
    EXPECT_EQ(s.at(o.x + box.x, o.y + box.y + box.h / 2), kBlack);
    EXPECT_EQ(s.at(o.x + box.x + box.w / 2, o.y + box.y + box.h / 2), kWhite);
    // "#" captions: three frames (normal, pressed, disabled) of the picture, frame 0 now.
    const Picture* down = LoadPicture("SCR_BMPB");
    Rect b = d.item(6)->rect();
    int fw = down->width / 3;
    int bx = o.x + b.x + (b.w - fw) / 2, by = o.y + b.y + (b.h - down->height) / 2;
    // Frame 0 is compared directly rather than through ShownFrame, which would give -2 if another
    // frame looked the same.
    bool same = true;
    for (int y = 0; y < down->height; ++y)
        for (int x = 0; x < fw; ++x) same = same && s.at(bx + x, by + y) == down->at(x, y);
    EXPECT_TRUE(same) << "frame 0 of the three";
}

// A dialog whose hidden control 65534 holds a hint and help context, inside a parent
// that answers help requests.
DialogTemplate HintTemplate(const char* hintText) {
    // The hint control is made without ws::Visible, so it carries its text without being drawn.
    DialogTemplate t;
    t.name = "WXR_HINT";
    t.style = ws::Popup;
    t.cx = 60;
    t.cy = 30;
    t.items = {MakeDialogItem(1, "button", kChild | ws::TabStop | bs::DefPushButton, 10, 8, 40, 14, "Ok"),
               MakeDialogItem(kHintControl, "static", ws::Child | ss::Left, 0, 0, 10, 10, hintText)};
    return t;
}

TEST(HiddenHint, HintAndHelpContextFromControl65534AndWhereF1Goes) {
    ASSERT_TRUE(ScreenAvailable());
    std::vector<int> topics;
    // The opener is shared by the whole program and this one refers to the local topics, so it is
    // taken out again at the end of the test.
    SetHelpOpener([&](const std::string& file, std::uint16_t topic) {
        EXPECT_NE(file.find("gxw.hlp"), std::string::npos);
        topics.push_back(topic);
    });
    struct Case { const char* text; const char* hint; int context; std::vector<int> f1; };
    // The text is a string id, optionally followed by a comma and a help context. "8303,77" gives
    // the hint of string 8303 and topic 77. "8303,x" is refused as a whole: even its valid first
    // number sets no hint. Context 65535 stops F1 altogether, whereas 0 passes it to the parent.
    const Case cases[] = {
        {"8303,77", "Выполнено", 77, {77}},
        {"8303", "Выполнено", 0, {40}},        // no context of its own: the parent's
        {"0,65535", "", 65535, {}},            // no help at all
        {"abc", "", 0, {40}},                  // not a number: nothing changes
        {"8303,x", "", 0, {40}},
    };
    for (const Case& c : cases) {
        // The parent is never created as a window; it is there only to supply context 40 when the
        // child has none.
        DialogBase parent(nullptr, HintTemplate(""));
        parent.helpContext = 40;
        DialogBase d(&parent, HintTemplate(c.text));
        ASSERT_TRUE(d.create());
        EXPECT_EQ(d.hint, c.hint) << c.text;
        EXPECT_EQ(d.helpContext, c.context) << c.text;
        d.window()->show();
        unsigned long w = test::WaitForWindow("WXR_HINT");
        ASSERT_NE(w, 0u);
        // Cleared just before the key, so that only topics opened by this F1 are compared.
        topics.clear();
        test::KeyTo(w, "F1");
        test::PumpFor(0.15);
        EXPECT_EQ(topics, c.f1) << c.text;
        // The next round waits for a window of the same name, so this one must be gone first or it
        // could be found in its place.
        d.destroy();
        test::PumpFor(0.05);
    }
    SetHelpOpener({});
}

TEST(MessageText, LongTextsAreCutTo120Characters) {
    ASSERT_TRUE(ScreenAvailable());
    std::string longText;
    // Each of the 130 letters takes two bytes in UTF-8, so a cut counted in bytes would give a
    // different length: 120 characters here are 240 bytes.
    for (int i = 0; i < 130; ++i) longText += "ж";
    struct Case { TextOrId text; std::size_t chars; };
    for (const Case& c : {Case{longText, 120}, Case{TextOrId::Id(8402, Language::Stored), 24}, Case{TextOrId::Id(31999, Language::Stored), 0}}) {
        MessageDialog m(nullptr, "D_SIMPLE", c.text);
        ASSERT_TRUE(m.create());
        std::string shown = m.item(200)->text();
        std::size_t chars = 0;
        // Counts the bytes that begin a character, skipping continuation bytes of the form
        // 10xxxxxx. The letter "ж" is D0 B6: D0 counts, B6 does not.
        for (unsigned char ch : shown) chars += (ch & 0xC0) != 0x80;
        EXPECT_EQ(chars, c.chars);
    }
}

TEST(MessageText, TheNoteOnGlyphsLeftOutFitsTheLinesOfTheMessageDialog) {
    ASSERT_TRUE(ScreenAvailable());
    // The note at its longest: five-digit counts.
    const std::string note = "32767" + std::string(LoadString(8324)) + "32767" + std::string(LoadString(8325));
    MessageDialog m(nullptr, "D_MSG", note);
    ASSERT_TRUE(m.create());
    screen::Control* text = m.item(200);
    ASSERT_NE(text, nullptr);
    const Rect r = text->rect();
    std::unique_ptr<screen::DrawContext> dc = screen::CreateMeasuringContext();
    ASSERT_NE(dc, nullptr);
    dc->setFont(m.window()->font());
    // Words wrapped as the static wraps them: one after another while the line has room.
    int lines = 1, width = 0;
    const int space = dc->textWidth(" ");
    for (std::size_t at = 0; at < note.size();) {
        std::size_t end = note.find(' ', at);
        if (end == std::string::npos) end = note.size();
        const int w = dc->textWidth(std::string_view(note).substr(at, end - at));
        if (width == 0) {
            width = w;
        } else if (width + space + w <= r.w) {
            width += space + w;
        } else {
            ++lines;
            width = w;
        }
        at = end + 1;
    }
    // The text must fit in height: the lines counted times the line height may not exceed the
    // field of control 200.
    EXPECT_LE(lines * dc->lineHeight(), r.h) << note << ": " << lines << " lines in " << r.h << " pixels";
}

}  // namespace
}  // namespace wxr

namespace wxr {
namespace {

// An owner-drawn list, combo boxes and an edit field, with every notification kept.
class ListDialog : public DialogBase {
public:
    // Static, because the constructor passes the template to DialogBase before this object's own
    // members exist.
    static DialogTemplate Template() {
        DialogTemplate t;
        t.name = "WXR_LISTS";
        t.style = ws::Popup | ws::Border;
        t.cx = 160;
        t.cy = 100;
        t.items = {
            MakeDialogItem(40, "listbox", kChild | ws::TabStop | ws::Border | ws::VScroll | lbs::Notify | lbs::OwnerDrawFixed, 4,
                 4, 70, 60),
            MakeDialogItem(50, "combobox", kChild | ws::TabStop | cbs::DropDownList, 80, 4, 70, 60),
            MakeDialogItem(51, "combobox", kChild | ws::TabStop | cbs::DropDown, 80, 24, 70, 60),
            MakeDialogItem(60, "edit", kChild | ws::TabStop, 80, 44, 70, 12),
        };
        return t;
    }
    ListDialog() : DialogBase(nullptr, Template()) {}
    // Notifications are kept in order of arrival and pile up until a test clears them, so saw()
    // also finds old ones.
    void onCommand(int id, int code) override { commands.emplace_back(id, code); }
    void drawItem(Dialog&, DrawItemInfo& item, DrawContext& dc) override {
        // The colour comes from the item's data, not its text: 1 is red, another value blue. A
        // selected item is black whatever its data.
        Rgb fill = item.selected ? kBlack : item.data == 1 ? Rgb{255, 0, 0} : Rgb{0, 0, 255};
        dc.fillRect(item.rect, fill);
        ++drawn;
    }
    bool saw(int id, int code) const {
        return std::find(commands.begin(), commands.end(), std::pair{id, code}) != commands.end();
    }
    std::vector<std::pair<int, int>> commands;
    int drawn = 0;
};

TEST(Lists, OwnerDrawnItemsSelectionAndNotifications) {
    ASSERT_TRUE(ScreenAvailable());
    ListDialog d;
    ASSERT_TRUE(d.create());
    Control& list = *d.item(40);
    list.addString("red", 1);
    list.addString("blue", 2);
    list.addString("Red again", 1);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.itemData(1), 2);
    // The search starts after the given index, ignores case and accepts a beginning: from -1 "RED"
    // finds item 0, and from 0 "red" passes over it to "Red again" at 2.
    EXPECT_EQ(list.findString(-1, "RED"), 0);
    EXPECT_EQ(list.findString(0, "red"), 2);
    list.setItemHeight(16);
    d.centreOnScreen();
    d.window()->show();
    ASSERT_NE(test::WaitForWindow("WXR_LISTS"), 0u);
    test::PumpFor(0.1);
    EXPECT_GT(d.drawn, 0);
    Point o = d.window()->clientOrigin();
    Rect r = list.rect();
    test::ScreenShot s = test::TakeScreenShot();
    // Rows are 16 pixels high, as set above, and start 3 pixels below the control's top. Row
    // centres are thus at 3 + 8, 3 + 24 and 3 + 40. The screenshot precedes the clicks because a
    // selected row would be black.
    EXPECT_EQ(s.at(o.x + r.x + 10, o.y + r.y + 3 + 8), (Rgb{255, 0, 0})) << "item 0 drawn by the owner";
    EXPECT_EQ(s.at(o.x + r.x + 10, o.y + r.y + 3 + 24), (Rgb{0, 0, 255})) << "item 1";

    test::ClickAt(o.x + r.x + 10, o.y + r.y + 3 + 24);
    ASSERT_TRUE(test::PumpUntil([&] { return list.currentSelection() == 1; }, 3));
    EXPECT_TRUE(d.saw(40, lbn::SelChange));
    // Two quick clicks on the third row, 60 ms apart, must count as one double click and leave
    // that row selected.
    test::Xdo("mousemove " + std::to_string(o.x + r.x + 10) + " " + std::to_string(o.y + r.y + 3 + 40) +
              " click --repeat 2 --delay 60 1");
    ASSERT_TRUE(test::PumpUntil([&] { return d.saw(40, lbn::DblClk); }, 3));
    EXPECT_EQ(list.currentSelection(), 2);

    Control& choice = *d.item(50);
    // The item's data is the first letter of its text, so item 2, "D:", carries 'D'.
    for (const char* t : {"A:", "C:", "D:"}) choice.addString(t, t[0]);
    choice.setCurrentSelection(1);
    EXPECT_EQ(choice.text(), "C:");
    EXPECT_EQ(choice.itemData(2), 'D');

    Control& field = *d.item(60);
    field.focus();
    test::PumpFor(0.05);
    // Drops the earlier notifications, so that en::Change can only come from what happens after
    // this point.
    d.commands.clear();
    test::Xdo("type --delay 20 ab/c");
    ASSERT_TRUE(test::PumpUntil([&] { return field.text() == "ab/c"; }, 3)) << field.text();
    EXPECT_TRUE(d.saw(60, en::Change));

    Control& editable = *d.item(51);
    editable.addString("one/two");
    editable.focus();
    test::PumpFor(0.05);
    test::Xdo("type --delay 20 x");
    ASSERT_TRUE(test::PumpUntil([&] { return d.saw(51, cbn::EditChange); }, 3));
    EXPECT_EQ(editable.text(), "x");
    // Typing changes the edit part only; the list item keeps its text, slash included.
    EXPECT_EQ(editable.itemText(0), "one/two") << "menu marks in item texts are kept";
}

}  // namespace
}  // namespace wxr

namespace wxr {
namespace {

TEST_F(Controls, HeldSpinButtonRepeatsFasterAfterTheSixthTick) {
    C(10).setText("0");
    Rect arrows = Place(1010);
    test::Xdo("mousemove " + std::to_string(arrows.x + 7) + " " + std::to_string(arrows.y + 3) + " mousedown 1");
    // The values the field takes: after the press 1, ticks 2 to 6 add one, ticks 7 to 13
    // two. A late pump may see two ticks at once, but never a value off this road.
    const std::set<int> road{0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 16, 18, 20, 23, 26, 29, 32};
    std::vector<int> values;
    // Notes a value only when it differs from the last one, and stops at 14, which is tick 10 and
    // so well into the steps of two.
    test::PumpUntil([&] {
        int v = std::atoi(C(10).text().c_str());
        if (values.empty() || v != values.back()) values.push_back(v);
        return v >= 14;
    }, 6);
    // The pressed arrow is shown inverted while held, the other one as it is.
    Picture inverted = *LoadPicture("SCR_BMPT");
    for (Rgb& px : inverted.pixels) px = {std::uint8_t(255 - px.r), std::uint8_t(255 - px.g), std::uint8_t(255 - px.b)};
    test::PumpFor(0.03);
    test::ScreenShot held = test::TakeScreenShot();
    EXPECT_EQ(ShownFrame(held, inverted, 1, arrows.x, arrows.y), 0);
    // The lower arrow's picture is expected to start 12 pixels above the bottom edge of the
    // control.
    EXPECT_EQ(ShownFrame(held, *LoadPicture("SCR_BMPB"), 1, arrows.x, arrows.bottom() - 12), 0);
    test::Xdo("mouseup 1");
    ASSERT_TRUE(test::PumpUntil([&] { return C(10).hasFocus(); }, 3));
    ASSERT_GE(values.back(), 14);
    for (int v : values) EXPECT_TRUE(road.count(v) != 0) << "value " << v;
    // Up to 14 the road has 11 values, so six leaves room for ticks that one pump saw together.
    EXPECT_GE(values.size(), 6u) << "one value per tick, mostly";
}

TEST(RadioButtons, AutomaticRadioButtonsOfAGroupHoldOneMark) {
    ASSERT_TRUE(ScreenAvailable());
    DialogTemplate t;
    t.name = "WXR_RADIO";
    t.style = ws::Popup;
    t.cx = 100;
    t.cy = 60;
    // ws::Group on a button starts a new group: 30 to 32 form the first, and 33 stands alone in
    // the second.
    constexpr std::uint32_t radio = kChild | ws::TabStop | bs::AutoRadioButton;
    t.items = {MakeDialogItem(30, "button", radio | ws::Group, 4, 4, 80, 12, "Read"),
               MakeDialogItem(31, "button", radio, 4, 18, 80, 12, "Ignore"),
               MakeDialogItem(32, "button", radio, 4, 32, 80, 12, "&Paste"),
               MakeDialogItem(33, "button", radio | ws::Group, 4, 46, 80, 12, "Other group")};
    DialogBase d(nullptr, t);
    ASSERT_TRUE(d.create());
    ASSERT_NE(dynamic_cast<PictureRadioButton*>(d.item(31)->behavior()), nullptr);
    // One mark in each group beforehand: the click on 32 must clear that of 30 and leave that of
    // 33.
    d.item(30)->setChecked(1);
    d.item(33)->setChecked(1);
    d.window()->show();
    ASSERT_NE(test::WaitForWindow("WXR_RADIO"), 0u);
    Point o = d.window()->clientOrigin();
    Rect r = d.item(32)->rect();
    test::ClickAt(o.x + r.x + 5, o.y + r.y + r.h / 2);
    ASSERT_TRUE(test::PumpUntil([&] { return d.item(32)->checked() == 1; }, 3));
    EXPECT_EQ(d.item(30)->checked(), 0);
    EXPECT_EQ(d.item(31)->checked(), 0);
    EXPECT_EQ(d.item(33)->checked(), 1) << "another group keeps its mark";
    test::PumpFor(0.1);
    const Picture* strip = LoadPicture("BMP_RADIOBUTTON");
    test::ScreenShot s = test::TakeScreenShot();
    // Frame 1 is the marked button and frame 0 the unmarked one, so the screen must agree with the
    // states checked above.
    for (auto [id, frame] : {std::pair{30, 0}, std::pair{31, 0}, std::pair{32, 1}, std::pair{33, 1}}) {
        Rect b = d.item(id)->rect();
        EXPECT_EQ(ShownFrame(s, *strip, 6, o.x + b.x, o.y + b.y + (b.h - strip->height) / 2), frame) << id;
    }
}

}  // namespace
}  // namespace wxr
