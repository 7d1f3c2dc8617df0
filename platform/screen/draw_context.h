// The drawing context the custom controls paint with. Coordinates are relative to
// the window part being painted (a control, a list item's control, a dialog's client
// area or a popup).
#pragma once

#include <string>
#include <string_view>

#include "model/screen/geometry.h"
#include "model/screen/picture.h"

namespace wxr::screen {

// A font by face and pixel height. Every face is drawn with DejaVu Sans, which holds
// Latin and Cyrillic; the face name only tells the old name the caller asked for.
struct TextFont {
    std::string face = "System";
    int pixelHeight = 13;
    bool bold = false;
    bool italic = false;
};

enum class TextAlign { Left, Center, Right };

class DrawContext {
public:
    virtual ~DrawContext() = default;
    // The size of the part being painted.
    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void fillRect(Rect r, Rgb c) = 0;
    // A one-pixel outline along the inside of r.
    virtual void frameRect(Rect r, Rgb c) = 0;
    // A one-pixel line from (x1,y1) to (x2,y2), both ends included.
    virtual void line(int x1, int y1, int x2, int y2, Rgb c) = 0;
    // A dotted one-pixel outline along the inside of r.
    virtual void focusRect(Rect r) = 0;
    // A rectangle with rounded corners of the given diameter, outlined and filled.
    virtual void roundRect(Rect r, int corner, Rgb outline, Rgb fill) = 0;
    // Copies the part src of a picture to dst; inverted turns every pixel to its complement.
    virtual void drawPicture(const Picture& p, Rect src, Point dst, bool inverted = false) = 0;

    virtual void setFont(const TextFont& f) = 0;
    // Width of a UTF-8 text in the current font.
    virtual int textWidth(std::string_view text) = 0;
    // Height of one line of the current font (ascent + descent).
    virtual int lineHeight() = 0;
    // Height of the ink of "H" in the current font.
    virtual int capitalHeight() = 0;
    // Draws one line of text with its top at y, transparent background.
    virtual void drawText(int x, int y, std::string_view text, Rgb color) = 0;
    // Draws text inside r: one line, or word-wrapped lines when wrap; vertically at
    // the top, or centred when vcenter.
    virtual void drawTextBox(Rect r, std::string_view text, Rgb color, TextAlign align, bool wrap,
                             bool vcenter) = 0;

    // Limits drawing to r (intersected with the present limit) until popClip.
    virtual void pushClip(Rect r) = 0;
    virtual void popClip() = 0;
};

}  // namespace wxr::screen
