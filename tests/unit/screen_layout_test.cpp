// The screen's rules that need no display: help text gathering and layout, spin steps,
// template defaults, the pictures' frames.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "resources/dialog_templates.h"
#include "resources/pictures.h"
#include "ui/custom_controls.h"
#include "ui/dialog_base.h"
#include "ui/help_balloon.h"

namespace wxr {
namespace {

using namespace screen;

// Measures every character the same per font: normal and italic 6, bold 7, large 9
// pixels; a blank 4; lines 12 high (large 16); "H" 9 high.
class FixedMeasure : public DrawContext {
public:
    int width() const override { return 0; }
    int height() const override { return 0; }
    void fillRect(Rect, Rgb) override {}
    void frameRect(Rect, Rgb) override {}
    void line(int, int, int, int, Rgb) override {}
    void focusRect(Rect) override {}
    void roundRect(Rect, int, Rgb, Rgb) override {}
    void drawPicture(const Picture&, Rect, Point, bool) override {}
    void setFont(const TextFont& f) override { font_ = f; }
    int textWidth(std::string_view t) override {
        if (t == " ") return 4;
        int per = font_.pixelHeight == 14 ? 9 : font_.bold ? 7 : 6;
        return per * static_cast<int>(t.size());
    }
    int lineHeight() override { return font_.pixelHeight == 14 ? 16 : 12; }
    int capitalHeight() override { return 9; }
    void drawText(int, int, std::string_view, Rgb) override {}
    void drawTextBox(Rect, std::string_view, Rgb, TextAlign, bool, bool) override {}
    void pushClip(Rect) override {}
    void popClip() override {}

private:
    TextFont font_;
};

struct Placed {
    std::string text;
    int x, y;
    bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Placed& p) {
    return os << "\"" << p.text << "\"@" << p.x << "," << p.y;
}

TEST(HelpLayout, WordsFontsBreaksTabsAndIndents) {
    struct Case {
        const char* text;
        int width;
        std::vector<Placed> words;
        int height;
    };
    const Case cases[] = {
        {"ab cd", 100, {{"ab", 0, 0}, {"cd", 16, 0}}, 12},
        // A word that does not fit starts the next line.
        {"aaaa bbbb cccc", 50, {{"aaaa", 0, 0}, {"bbbb", 0, 12}, {"cccc", 0, 24}}, 36},
        // A font command joined to its word, and followed by a blank: the second places
        // an empty word first, so one more blank precedes the word.
        {"~Bab cd", 100, {{"ab", 0, 0}, {"cd", 18, 0}}, 12},
        {"~B ab", 100, {{"", 0, 0}, {"ab", 4, 0}}, 12},
        // Line break: down by the larger of the line height and the height of "H".
        {"ab ~Rcd", 100, {{"ab", 0, 0}, {"cd", 0, 12}}, 24},
        // Tab to the next multiple of five blanks; past the right edge it breaks the line.
        {"ab ~Tcd", 100, {{"ab", 0, 0}, {"cd", 20, 0}}, 12},
        {"aaaa ~Tb", 30, {{"aaaa", 0, 0}, {"b", 0, 12}}, 24},
        // Indent of the following lines; a word passing the edge wraps twice.
        {"~D1ab cccccccc", 60, {{"ab", 0, 0}, {"cccccccc", 20, 12}}, 24},
        // The large font raises the line.
        {"ab ~Lcd ef", 100, {{"ab", 0, 0}, {"cd", 16, 0}, {"ef", 38, 0}}, 16},
        // Unknown command letters are dropped with the tilde; a tilde before a digit is text.
        {"~Xab ~1c", 100, {{"ab", 0, 0}, {"~1c", 16, 0}}, 12},
        // Runs of control characters and blanks separate words.
        {"a\t\r\n\x01 b", 100, {{"a", 0, 0}, {"b", 10, 0}}, 12},
    };
    for (const Case& c : cases) {
        FixedMeasure m;
        BalloonLayout l = LayoutHelpText(c.text, c.width, m);
        std::vector<Placed> got;
        for (const auto& w : l.words) got.push_back({w.text, w.x, w.y});
        EXPECT_EQ(got, c.words) << c.text;
        EXPECT_EQ(l.height, c.height) << c.text;
    }
}

TEST(HelpLayout, FontsOfTheMarks) {
    FixedMeasure m;
    BalloonLayout l = LayoutHelpText("a ~Bb ~Ic ~Ld ~Ne", 200, m);
    std::vector<BalloonFont> fonts;
    for (const auto& w : l.words) fonts.push_back(w.font);
    EXPECT_EQ(fonts, (std::vector<BalloonFont>{BalloonFont::Normal, BalloonFont::Bold, BalloonFont::Italic,
                                               BalloonFont::Large, BalloonFont::Normal}));
}

TEST(HelpText, PiecesJoinedAtTheirClosingAt) {
    struct Case {
        std::map<int, std::string> pieces;
        std::string text;
    };
    const std::string long900(900, 'x');
    const Case cases[] = {
        {{{5, "first @"}, {6, "second"}, {7, "never read"}}, "first second"},
        {{{5, "only@"}}, "only"},                              // a trailing "@" never shows
        {{{5, "ab@"}, {6, "x"}, {7, "cd"}}, "ab"},            // a piece of one character ends it
        {{{5, "z"}}, ""},
        {{{5, "no at"}, {6, "not joined"}}, "no at"},
        {{{5, long900.substr(0, 254) + "@"}, {6, long900.substr(0, 254) + "@"}, {7, long900.substr(0, 254) + "@"},
          {8, long900.substr(0, 254) + "@"}, {9, "tail"}},
         std::string(254 * 3, 'x')},                           // the fourth piece would pass 1000
    };
    for (const Case& c : cases) {
        auto source = [&](int n) {
            auto it = c.pieces.find(n);
            return it == c.pieces.end() ? std::string() : it->second;
        };
        EXPECT_EQ(GatherHelpText(source, 5), c.text);
    }
}

TEST(SpinStep, NumbersWithinTheRange) {
    struct Case {
        const char* text;
        double step;
        const char* result;   // nullptr: unchanged
    };
    const Case cases[] = {
        {"2.5", 1, "3.50"},   {"7", 1, "8"},        {"7", -1, "6"},         {"", 1, "1"},
        {" 12 ", 2, "14"},    {"2.5", 0, "2.50"},   {"3.", 0, "3.00"},      {"10000", 1, nullptr},
        {"-10000", -1, nullptr}, {"9999", 1, "10000"}, {"-9999.5", -1, nullptr}, {"abc", 1, nullptr},
        {"1e3", 1, "1001"},   {"12x", 1, nullptr},  {"7.6", 0, "7.60"},     {"7", 0.5, "8"},
    };
    for (const Case& c : cases) {
        auto r = SpinStepText(c.text, c.step, -10000, 10000);
        if (c.result == nullptr) EXPECT_FALSE(r.has_value()) << c.text << " + " << c.step;
        else EXPECT_EQ(r.value_or("(none)"), c.result) << c.text << " + " << c.step;
    }
}

TEST(SpinStep, RepeatStepsGrowWithTheTicks) {
    // Ticks every 112 ms: none on the first, then tick / 7 + 1.
    std::vector<int> steps;
    for (int tick = 1; tick <= 15; ++tick) steps.push_back(SpinButton::StepOfTick(tick));
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3}));
}

TEST(DialogTemplates, DefaultsAreAddedOnlyWhereTheTemplateNamesNone) {
    DialogTemplate own;
    own.name = "X";
    own.className = "MyClass";
    own.style = ds::SetFont;
    own.fontName = "Arial";
    own.pointSize = 8;
    DialogTemplate bare;
    bare.name = "Y";
    struct Case { const DialogTemplate* t; const char* cls; const char* font; int points; };
    for (Case c : {Case{&own, "MyClass", "Arial", 8}, Case{&bare, kGxwDialogClass, "System", 10}}) {
        DialogTemplate p = PrepareDialogTemplate(*c.t);
        EXPECT_EQ(p.className, c.cls);
        EXPECT_EQ(p.fontName, c.font);
        EXPECT_EQ(p.pointSize, c.points);
        EXPECT_TRUE(p.style & ds::SetFont);
    }
    DialogTemplate statusc = LoadDialogTemplate("statusc");
    EXPECT_EQ(statusc.className, kGxwDialogClass);
    EXPECT_EQ(statusc.cx, 146);
    EXPECT_EQ(statusc.cy, 85);
    EXPECT_TRUE(LoadDialogTemplate("NO_SUCH").name.empty());
    for (const char* name : {"STATUSC", "D_MSG", "D_SIMPLE", "YES_NO"}) EXPECT_NE(FindOwnDialogTemplate(name), nullptr);
}

TEST(Pictures, StripsHaveDistinctFramesOfTheirSizes) {
    struct Case { const char* name; int frames; int frameWidth; int height; };
    for (Case c : {Case{"BMP_CHECKBOX", 6, 13, 13}, Case{"BMP_RADIOBUTTON", 6, 13, 13}, Case{"SCR_BMPT", 1, 15, 12},
                   Case{"SCR_BMPB", 1, 15, 12}, Case{"MORE", 2, 15, 8}}) {
        const Picture* p = LoadPicture(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->width, c.frames * c.frameWidth) << c.name;
        EXPECT_EQ(p->height, c.height) << c.name;
        ASSERT_EQ(p->pixels.size(), static_cast<std::size_t>(p->width * p->height)) << c.name;
        std::set<std::vector<std::uint32_t>> frames;
        for (int k = 0; k < c.frames; ++k) {
            std::vector<std::uint32_t> f;
            for (int y = 0; y < p->height; ++y)
                for (int x = 0; x < c.frameWidth; ++x) {
                    Rgb px = p->at(k * c.frameWidth + x, y);
                    f.push_back(px.r << 16 | px.g << 8 | px.b);
                }
            frames.insert(f);
        }
        EXPECT_EQ(frames.size(), static_cast<std::size_t>(c.frames)) << c.name << ": every frame differs";
    }
    EXPECT_EQ(LoadPicture("NOTHING"), nullptr);
}

TEST(PictureButtons, FrameOfTheState) {
    struct Case { int checked; bool pressed, disabled; int frame; };
    for (Case c : {Case{0, false, false, 0}, Case{1, false, false, 1}, Case{0, true, false, 2}, Case{1, true, false, 3},
                   Case{0, false, true, 4}, Case{1, false, true, 5}})
        EXPECT_EQ(PictureButton::FrameIndex(c.checked, c.pressed, c.disabled), c.frame);
}

}  // namespace
}  // namespace wxr
