/*
 * Lays out help text with embedded commands and shows it in a popup that a mouse click closes.
 * ShowHelpBalloon gathers the text, picks a width, places the popup around the cursor and stores
 * the balloon in Current(), which owns the only one. Painting runs the layout again and draws the
 * words at the positions it returns. close() takes the balloon out of Current(), frees it and
 * returns the focus to the control that had it.
 */
#include "ui/help_balloon.h"

#include <algorithm>
#include <cctype>

#include "model/text.h"
#include "resources/strings.h"
#include "ui/dialog_base.h"

namespace wxr {

using namespace screen;

namespace {

constexpr std::size_t kMaxText = 1000;
constexpr Rgb kBalloonGreen{127, 255, 127};

std::unique_ptr<HelpBalloon>& Current() {
    static std::unique_ptr<HelpBalloon> balloon;
    return balloon;
}

// Sets words from left to right and wraps them at width. s is the width of a space, m the height
// of a capital, t the tab step. Font and indent persist from word to word until a command changes
// them.
struct Layouter {
    Layouter(int w, DrawContext& d) : width(w), dc(d) {
        dc.setFont(BalloonTextFont(BalloonFont::Normal));
        s = dc.textWidth(" ");
        m = dc.capitalHeight();
        // At least 1, because the tab command divides by it.
        t = std::max(1, 5 * s);
    }
    void lineBreak() {
        x = indent;
        // A line without words still moves down, by the height of a capital.
        y += std::max(lineHeight, m);
        lineHeight = 0;
        wordsOnLine = 0;
    }
    void place(std::string_view word) {
        dc.setFont(BalloonTextFont(font));
        int w = dc.textWidth(word), h = dc.lineHeight();
        lineHeight = std::max(lineHeight, h);
        // A word that does not fit moves to the next line, unless it is the first on its line: an
        // overlong word is placed anyway, or it would never find room.
        if (x + w > width && wordsOnLine > 0) {
            x = indent;
            y += lineHeight;
            wordsOnLine = 0;
        }
        out.words.push_back({std::string(word), x, y, font});
        x += w + s;
        ++wordsOnLine;
        if (x > width) {
            x = indent;
            y += lineHeight;
            wordsOnLine = 0;
            lineHeight = 0;
        }
    }
    // One run of characters above code 32, with its commands.
    void word(std::string_view w) {
        // Commands can be chained: "~R~BNote" breaks the line, then sets "Note" in bold. ~R, ~T
        // and ~D loop on with the rest, while the font letters place it at once.
        while (w.size() >= 2 && w[0] == '~' && std::isalpha(static_cast<unsigned char>(w[1]))) {
            char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(w[1])));
            std::string_view rest = w.substr(2);
            switch (letter) {
            case 'B': font = BalloonFont::Bold; place(rest); return;
            case 'I': font = BalloonFont::Italic; place(rest); return;
            case 'L': font = BalloonFont::Large; place(rest); return;
            case 'N': font = BalloonFont::Normal; place(rest); return;
            case 'R':
                lineBreak();
                break;
            case 'T':
                // Goes to the next tab stop, even from a stop itself: with t = 10 both 20 and 25
                // lead to 30.
                x = (x / t + 1) * t;
                if (x > width) lineBreak();
                break;
            case 'D':
                // Only the indent changes, not x, so it takes effect at the next line start. With
                // t = 15, ~D2 sets it to 30.
                if (!rest.empty()) {
                    // The digit's distance from "0" in tab steps, kept inside the area.
                    indent = std::clamp((static_cast<unsigned char>(rest[0]) - '0') * t, 0, std::max(0, width));
                    rest.remove_prefix(1);
                }
                break;
            default:
                place(rest);
                return;
            }
            // The rest after ~R, ~T and ~Dn is read as the next word.
            if (rest.empty()) return;
            w = rest;
        }
        place(w);
    }

    int width;
    DrawContext& dc;
    int s = 0, m = 0, t = 1;
    int x = 0, y = 0, indent = 0, lineHeight = 0, wordsOnLine = 0;
    BalloonFont font = BalloonFont::Normal;
    BalloonLayout out;
};

}  // namespace

TextFont BalloonTextFont(BalloonFont f) {
    TextFont s;
    s.face = "MS Sans Serif";
    s.pixelHeight = f == BalloonFont::Large ? 14 : 10;
    s.bold = f == BalloonFont::Bold || f == BalloonFont::Large;
    s.italic = f == BalloonFont::Italic;
    return s;
}

BalloonLayout LayoutHelpText(std::string_view text, int width, DrawContext& dc) {
    Layouter l(width, dc);
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
        std::size_t b = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) > 32) ++i;
        if (i > b) l.word(text.substr(b, i - b));
    }
    // y is the top of the last line, so that line's height is added.
    l.out.height = l.y + l.lineHeight;
    return l.out;
}

// Joins texts with consecutive numbers as long as each ends in "@", which is removed: "abc@" and
// "def" give "abcdef". A piece of fewer than two characters ends the chain, and one that would
// push the total over the limit is left out whole.
std::string GatherHelpText(const HelpTextSource& source, int first) {
    std::string text;
    std::size_t total = 0;
    for (int n = first;; ++n) {
        std::string piece = source ? source(n) : std::string(LoadString(n));
        piece = CutChars(piece, 255);
        if (CharCount(piece) < 2) break;
        total += CharCount(piece);
        if (total <= kMaxText) {
            text += piece;
            if (!text.empty() && text.back() == '@') text.pop_back();
        }
        if (piece.back() != '@' || total > kMaxText) break;
    }
    return text;
}

HelpBalloon* HelpBalloon::Active() { return Current().get(); }

void ShowHelpBalloon(DialogBase& dialog, const HelpTextSource& module, int first) {
    Dialog* d = dialog.window();
    if (d == nullptr) return;
    // Closing the old balloon gives the focus back first, so the search below finds the right
    // control.
    if (Current()) Current()->close();
    auto b = std::unique_ptr<HelpBalloon>(new HelpBalloon);
    for (Control* c : d->controls())
        if (c->hasFocus()) b->focus_ = c;
    b->text_ = GatherHelpText(module, first);
    // A balloon without text would show nothing: none is made.
    if (b->text_.empty()) return;
    auto dc = CreateMeasuringContext();
    if (!dc) return;
    std::vector<int> widths{160, 300};
    if (Control* wide = d->item(1000)) widths.push_back(wide->rect().w);
    int W = widths.front(), H = 0;
    for (int candidate : widths) {
        W = candidate;
        H = LayoutHelpText(b->text_, W - 18, *dc).height;
        // Takes the first width at least four times the text height. At 160 the text has 142: a
        // height of 35 passes, 40 does not, and 300 is tried. If none passes, the last width
        // stays.
        if (H <= 0 || (W - 18) / H >= 4) break;
    }
    int ww = W + 2, wh = H + 20;
    Point mouse = CursorPosition();
    Point o = d->clientOrigin();
    Rect client = d->clientRect();
    int x = mouse.x - ww / 2, y = mouse.y - wh / 2;
    // The order of the limits decides who wins: first the dialog's client area, then the screen,
    // and last the screen's top left corner, which stays visible even if the balloon is too large.
    x = std::max(x, o.x);
    y = std::max(y, o.y);
    x = std::min(x, o.x + client.w - ww);
    y = std::min(y, o.y + client.h - wh);
    Rect s = ScreenRect();
    x = std::min(x, s.w - ww);
    y = std::min(y, s.h - wh);
    x = std::max(x, 0);
    y = std::max(y, 0);
    b->width_ = W - 18;
    HelpBalloon* raw = b.get();
    // Ownership passes to Current() here and b is empty afterwards, hence the raw pointer. If no
    // popup can be made, the balloon is dropped again.
    Current() = std::move(b);
    raw->popup_ = CreatePopup({x, y, ww, wh}, *raw);
    if (!raw->popup_) {
        Current().reset();
        return;
    }
    raw->popup_->setCapture();
}

void HelpBalloon::paint(Popup&, DrawContext& dc) {
    int w = dc.width(), h = dc.height();
    dc.fillRect({0, 0, w, h}, kLightGrey);
    dc.frameRect({0, 0, w, h}, kWhite);
    dc.line(w - 1, 0, w - 1, h - 1, kGrey);
    dc.line(0, h - 1, w - 1, h - 1, kGrey);
    dc.roundRect({5, 5, w - 10, h - 10}, 7, kBlack, kBalloonGreen);
    BalloonLayout layout = LayoutHelpText(text_, w - 18, dc);
    int area = h - 18;
    for (const BalloonWord& word : layout.words) {
        // The words come in order of rising y, so all that follow lie below the area too.
        if (word.y > area) break;
        // A font command standing alone, such as "~B", leaves an empty word in the layout.
        if (word.text.empty()) continue;
        dc.setFont(BalloonTextFont(word.font));
        dc.drawText(9 + word.x, 9 + word.y, word.text, kBlack);
    }
}

void HelpBalloon::mouse(Popup&, const MouseEvent& e) {
    // A right press does not close the balloon, but its release does.
    bool closes = (e.kind == MouseKind::Down && e.button == MouseButton::Left) ||
                  (e.kind == MouseKind::Up && (e.button == MouseButton::Left || e.button == MouseButton::Right));
    if (closes) close();
}

void HelpBalloon::close() {
    // Copied first, because the object is freed when self goes out of scope.
    Control* focus = focus_;
    std::unique_ptr<HelpBalloon> self = std::move(Current());
    // A balloon that is not the current one must not take the current one down, so the pointer is
    // put back.
    if (self.get() != this) {
        Current() = std::move(self);
        return;
    }
    popup_.reset();
    if (focus != nullptr) focus->focus();
    // self goes out of scope here: the balloon is freed.
}

}  // namespace wxr
