// The help balloon: formatted help text in a small pop-up next to the mouse pointer,
// shown while a mouse button is held.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/dialog.h"

namespace wxr {

class DialogBase;

// Where the balloon's texts come from: string number to text (empty when missing).
// An empty function is the filter's own string table.
using HelpTextSource = std::function<std::string(int)>;

enum class BalloonFont { Normal, Bold, Large, Italic };
screen::TextFont BalloonTextFont(BalloonFont f);

struct BalloonWord {
    std::string text;
    int x = 0;
    int y = 0;           // top of the word
    BalloonFont font = BalloonFont::Normal;
};

struct BalloonLayout {
    int height = 0;      // measured height: y + line height at the end
    std::vector<BalloonWord> words;   // every placed word (also empty ones)
};

// Lays the text out in an area of that width with the markup ~B ~I ~L ~N (fonts),
// ~R (line break), ~T (tab), ~Dn (indent); dc measures the words.
BalloonLayout LayoutHelpText(std::string_view text, int width, screen::DrawContext& dc);

// The text of pieces first, first + 1, ... joined while a piece ends in "@" (which is
// removed), at most 1000 characters; a piece shorter than two characters ends it.
std::string GatherHelpText(const HelpTextSource& source, int first);

class HelpBalloon : public screen::PopupHandler {
public:
    // The balloon now open, if any (it closes itself at the first button event).
    static HelpBalloon* Active();
    const std::string& text() const { return text_; }
    screen::Popup* popup() const { return popup_.get(); }
    int textWidth() const { return width_; }   // W - 18 of the chosen size

    void paint(screen::Popup& p, screen::DrawContext& dc) override;
    void mouse(screen::Popup& p, const screen::MouseEvent& e) override;

private:
    friend void ShowHelpBalloon(DialogBase& dialog, const HelpTextSource& module, int first);
    void close();
    std::string text_;
    int width_ = 0;
    screen::Control* focus_ = nullptr;
    std::unique_ptr<screen::Popup> popup_;
};

// Opens the balloon over the dialog at the mouse pointer, with the help text starting
// at string number first of module; returns at once.
void ShowHelpBalloon(DialogBase& dialog, const HelpTextSource& module, int first);

}  // namespace wxr
