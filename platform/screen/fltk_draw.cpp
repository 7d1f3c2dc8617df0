// FLTK backend: the display, the fonts and the drawing context.
#include <X11/Xlib.h>

#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/screen/fltk_internal.h"
#include "platform/screen/text_lines.h"

namespace wxr::screen {
namespace fltk {
namespace {

// Opens the X display once, maps the dialogs' fonts onto four FLTK font slots, and paints through
// a context whose coordinates count from an origin inside the current window. EnsureDisplay has to
// succeed before the rest is used; the entry points at the end call it themselves and answer with
// empty values when it fails. FLTK's current font, colour and clip stack are global, so the
// context sets its font again before it measures or draws text, and counts its clips to leave the
// stack balanced. Events pass through Dispatch, which holds back input while a pump filter is set.
constexpr Fl_Font kSans = FL_FREE_FONT;
constexpr Fl_Font kSansBold = FL_FREE_FONT + 1;
constexpr Fl_Font kSansItalic = FL_FREE_FONT + 2;
constexpr Fl_Font kSansBoldItalic = FL_FREE_FONT + 3;

// Null serves every window. It is compared with the outermost window of an event, so it has to be
// a top-level window itself.
Fl_Window* gPumpOnly = nullptr;

bool IsInputEvent(int e) {
    switch (e) {
    case FL_PUSH: case FL_RELEASE: case FL_DRAG: case FL_MOVE: case FL_MOUSEWHEEL:
    case FL_KEYDOWN: case FL_KEYUP: case FL_SHORTCUT: case FL_ENTER: case FL_LEAVE:
        return true;
    default:
        return false;
    }
}

// Input for other windows is not served while one window's events are pumped.
int Dispatch(int e, Fl_Window* w) {
    // Events without a window and kinds outside the list, such as focus or close, still pass while
    // the filter is set.
    if (gPumpOnly != nullptr && w != nullptr && IsInputEvent(e)) {
        // The event may name a subwindow, so climb to the outermost one before comparing.
        Fl_Window* top = w;
        while (top->window() != nullptr) top = top->window();
        if (top != gPumpOnly) return 0;
    }
    // Fl::handle would call this dispatch function again without end; handle_ is the step behind
    // it.
    return Fl::handle_(e, w);
}

void SetColor(Rgb c) { fl_color(fl_rgb_color(c.r, c.g, c.b)); }

// A request about a window that another client destroyed (a dialog closed under the
// program) fails on the server: that is no reason to end the program, as Xlib's own
// handler would. The dialog sees its window gone and ends as Cancel.
int IgnoreProtocolError(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool EnsureDisplay() {
    static int state = -1;
    if (state >= 0) return state == 1;
    // Failure is recorded before the attempts, so each early return below leaves it as the lasting
    // answer; later calls do not read the environment again.
    state = 0;
    const char* headless = std::getenv("WXR_HEADLESS");
    if (headless != nullptr && std::strcmp(headless, "1") == 0) return false;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return false;
    // FLTK ends the program when its display does not open: try first.
    Display* d = XOpenDisplay(name);
    if (d == nullptr) return false;
    // FLTK takes over the connection just opened instead of opening a second one.
    fl_open_display(d);
    XSetErrorHandler(IgnoreProtocolError);
    // DejaVu Sans has Latin and Cyrillic; the style letter leads the name.
    Fl::set_font(kSans, " DejaVu Sans");
    Fl::set_font(kSansBold, "BDejaVu Sans");
    Fl::set_font(kSansItalic, "IDejaVu Sans");
    Fl::set_font(kSansBoldItalic, "PDejaVu Sans");
    Fl::visible_focus(1);
    Fl::event_dispatch(Dispatch);
    Fl::background(192, 192, 192);
    state = 1;
    return true;
}

void SetPumpFilter(Fl_Window* only) { gPumpOnly = only; }

Fl_Font FontOf(const TextFont& f) {
    if (f.bold && f.italic) return kSansBoldItalic;
    if (f.bold) return kSansBold;
    if (f.italic) return kSansItalic;
    return kSans;
}

// At least 1: a pixelHeight of 0 or -12 gives 1.
int SizeOf(const TextFont& f) { return std::max(1, f.pixelHeight); }

// Reads FLTK's global event state, so call it only while that event is being handled.
MouseEvent CurrentMouse(int flEvent, int originX, int originY) {
    MouseEvent m;
    switch (flEvent) {
    // event_clicks is 0 for a first press and 1 for the second of a double click; a quick third
    // press also counts as DoubleClick.
    case FL_PUSH: m.kind = Fl::event_clicks() > 0 ? MouseKind::DoubleClick : MouseKind::Down; break;
    case FL_RELEASE: m.kind = MouseKind::Up; break;
    default: m.kind = MouseKind::Move; break;
    }
    // Only a press or release has a button of its own; for moves the field keeps its default.
    if (flEvent == FL_PUSH || flEvent == FL_RELEASE) {
        int b = Fl::event_button();
        m.button = b == FL_LEFT_MOUSE ? MouseButton::Left
                   : b == FL_RIGHT_MOUSE ? MouseButton::Right
                   : b == FL_MIDDLE_MOUSE ? MouseButton::Middle
                                          : MouseButton::NoButton;
    }
    m.pos = {Fl::event_x() - originX, Fl::event_y() - originY};
    m.screen = {Fl::event_x_root(), Fl::event_y_root()};
    return m;
}

FlDrawContext::FlDrawContext(int originX, int originY, int w, int h, const TextFont& font)
    : ox_(originX), oy_(originY), w_(w), h_(h), font_(font) {
    // An empty area, as in MeasureContext, pushes no clip, so measuring needs no window.
    if (w_ > 0 && h_ > 0) {
        fl_push_clip(ox_, oy_, w_, h_);
        ++clips_;
    }
    fl_font(FontOf(font_), SizeOf(font_));
}

// Pops what is still pushed, the constructor's clip included; a clip left behind would cut off
// whatever is painted next.
FlDrawContext::~FlDrawContext() {
    while (clips_ > 0) {
        fl_pop_clip();
        --clips_;
    }
}

void FlDrawContext::fillRect(Rect r, Rgb c) {
    if (r.w <= 0 || r.h <= 0) return;
    SetColor(c);
    fl_rectf(ox_ + r.x, oy_ + r.y, r.w, r.h);
}

void FlDrawContext::frameRect(Rect r, Rgb c) {
    if (r.w <= 0 || r.h <= 0) return;
    fillRect({r.x, r.y, r.w, 1}, c);
    fillRect({r.x, r.bottom() - 1, r.w, 1}, c);
    fillRect({r.x, r.y, 1, r.h}, c);
    fillRect({r.right() - 1, r.y, 1, r.h}, c);
}

// Both ends are painted, in either order: x from 2 to 6, or 6 to 2, fills 5 pixels.
void FlDrawContext::line(int x1, int y1, int x2, int y2, Rgb c) {
    if (y1 == y2) {
        fillRect({std::min(x1, x2), y1, std::abs(x2 - x1) + 1, 1}, c);
    } else if (x1 == x2) {
        fillRect({x1, std::min(y1, y2), 1, std::abs(y2 - y1) + 1}, c);
    } else {
        SetColor(c);
        fl_line(ox_ + x1, oy_ + y1, ox_ + x2, oy_ + y2);
        fl_point(ox_ + x2, oy_ + y2);
    }
}

// Paints every second pixel in plain black, so painting it twice does not erase it.
void FlDrawContext::focusRect(Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    SetColor(kBlack);
    for (int x = r.x; x < r.right(); x += 2) {
        fl_point(ox_ + x, oy_ + r.y);
        fl_point(ox_ + x, oy_ + r.bottom() - 1);
    }
    for (int y = r.y; y < r.bottom(); y += 2) {
        fl_point(ox_ + r.x, oy_ + y);
        fl_point(ox_ + r.right() - 1, oy_ + y);
    }
}

void FlDrawContext::roundRect(Rect r, int corner, Rgb outline, Rgb fill) {
    if (r.w <= 0 || r.h <= 0) return;
    // The corner's diameter, held to the shorter side but at least 2: corner 12 in a 40 by 8 box
    // gives 8.
    int d = std::max(2, std::min({corner, r.w, r.h}));
    int x = ox_ + r.x, y = oy_ + r.y, w = r.w, h = r.h;
    SetColor(fill);
    // Two crossing bars fill all but the corners, which the quarter pies fill. Angles run
    // counterclockwise from three o'clock, so 90 to 180 is the upper left.
    fl_rectf(x + d / 2, y, w - d, h);
    fl_rectf(x, y + d / 2, w, h - d);
    fl_pie(x, y, d, d, 90, 180);
    fl_pie(x + w - d, y, d, d, 0, 90);
    fl_pie(x, y + h - d, d, d, 180, 270);
    fl_pie(x + w - d, y + h - d, d, d, 270, 360);
    SetColor(outline);
    fl_xyline(x + d / 2, y, x + w - 1 - d / 2);
    fl_xyline(x + d / 2, y + h - 1, x + w - 1 - d / 2);
    fl_yxline(x, y + d / 2, y + h - 1 - d / 2);
    fl_yxline(x + w - 1, y + d / 2, y + h - 1 - d / 2);
    fl_arc(x, y, d, d, 90, 180);
    fl_arc(x + w - d, y, d, d, 0, 90);
    fl_arc(x, y + h - d, d, d, 180, 270);
    fl_arc(x + w - d, y + h - d, d, d, 270, 360);
}

void FlDrawContext::drawPicture(const Picture& p, Rect src, Point dst, bool inverted) {
    int x0 = std::max(0, src.x), y0 = std::max(0, src.y);
    int x1 = std::min(p.width, src.right()), y1 = std::min(p.height, src.bottom());
    if (x1 <= x0 || y1 <= y0) return;
    int w = x1 - x0, h = y1 - y0;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    std::size_t k = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Rgb c = p.at(x, y);
            if (inverted) c = {static_cast<std::uint8_t>(255 - c.r), static_cast<std::uint8_t>(255 - c.g),
                               static_cast<std::uint8_t>(255 - c.b)};
            rgb[k++] = c.r;
            rgb[k++] = c.g;
            rgb[k++] = c.b;
        }
    // What was cut off the source's left and top moves the target by as much: src.x of -3 gives x0
    // of 0 and paints 3 pixels further right.
    fl_draw_image(rgb.data(), ox_ + dst.x + (x0 - src.x), oy_ + dst.y + (y0 - src.y), w, h, 3);
}

void FlDrawContext::setFont(const TextFont& f) {
    font_ = f;
    fl_font(FontOf(f), SizeOf(f));
}

int FlDrawContext::textWidth(std::string_view text) {
    if (text.empty()) return 0;
    fl_font(FontOf(font_), SizeOf(font_));
    double w = fl_width(text.data(), static_cast<int>(text.size()));
    // Rounds to the nearest pixel: 17.4 gives 17, 17.5 gives 18.
    return static_cast<int>(w + 0.5);
}

int FlDrawContext::lineHeight() {
    fl_font(FontOf(font_), SizeOf(font_));
    return fl_height();
}

int FlDrawContext::capitalHeight() {
    fl_font(FontOf(font_), SizeOf(font_));
    int dx = 0, dy = 0, w = 0, h = 0;
    fl_text_extents("H", dx, dy, w, h);
    return h;
}

void FlDrawContext::drawText(int x, int y, std::string_view text, Rgb color) {
    if (text.empty()) return;
    fl_font(FontOf(font_), SizeOf(font_));
    SetColor(color);
    // y is the top of the line, while fl_draw wants the baseline: height 16 and descent 4 put it
    // at y + 12.
    fl_draw(text.data(), static_cast<int>(text.size()), ox_ + x, oy_ + y + fl_height() - fl_descent());
}

void FlDrawContext::drawTextBox(Rect r, std::string_view text, Rgb color, TextAlign align, bool wrap,
                                bool vcenter) {
    if (text.empty() || r.w <= 0 || r.h <= 0) return;
    fl_font(FontOf(font_), SizeOf(font_));
    SetColor(color);
    Fl_Align a = FL_ALIGN_INSIDE | FL_ALIGN_CLIP;
    if (align == TextAlign::Left) a |= FL_ALIGN_LEFT;
    if (align == TextAlign::Right) a |= FL_ALIGN_RIGHT;
    if (!vcenter) a |= FL_ALIGN_TOP;
    if (wrap) a |= FL_ALIGN_WRAP;
    if (!wrap) {
        // This fl_draw needs a terminated string, which a string_view does not promise. The final
        // 0 keeps @ as plain text instead of an FLTK symbol.
        std::string s(text);
        fl_draw(s.c_str(), ox_ + r.x, oy_ + r.y, r.w, r.h, a, nullptr, 0);
        return;
    }
    // Wrapped as the dialogs measure it: the same lines whoever asks.
    auto measure = [](std::string_view piece) {
        return piece.empty() ? 0 : static_cast<int>(fl_width(piece.data(), static_cast<int>(piece.size())) + 0.5);
    };
    std::vector<std::string_view> lines = BreakTextLines(text, r.w, measure);
    int lineH = fl_height();
    int total = lineH * static_cast<int>(lines.size());
    // Text taller than the box starts at its top so the first lines stay visible. With 16-pixel
    // lines in a box 50 high, two lines start 9 down and four start at 0.
    int y = r.y + (vcenter && total < r.h ? (r.h - total) / 2 : 0);
    // This clip is not counted in clips_, so every way out of the loop has to reach the pop below.
    fl_push_clip(ox_ + r.x, oy_ + r.y, r.w, r.h);
    for (std::string_view line : lines) {
        if (y >= r.bottom()) break;
        int w = measure(line);
        int x = align == TextAlign::Left ? r.x : align == TextAlign::Right ? r.right() - w : r.x + (r.w - w) / 2;
        if (!line.empty()) fl_draw(line.data(), static_cast<int>(line.size()), ox_ + x, oy_ + y + lineH - fl_descent());
        y += lineH;
    }
    fl_pop_clip();
}

void FlDrawContext::pushClip(Rect r) {
    // A negative size becomes an empty clip that is still pushed and counted, so the caller's
    // popClip stays paired.
    fl_push_clip(ox_ + r.x, oy_ + r.y, std::max(0, r.w), std::max(0, r.h));
    ++clips_;
}

void FlDrawContext::popClip() {
    if (clips_ == 0) return;
    fl_pop_clip();
    --clips_;
}

Rect ScreenRect() {
    if (!EnsureDisplay()) return {};
    return {0, 0, Fl::w(), Fl::h()};
}

Point CursorPosition() {
    if (!EnsureDisplay()) return {};
    int x = 0, y = 0;
    Fl::get_mouse(x, y);
    return {x, y};
}

// Returns early when an event arrives, and at once without a display, so a loop around it gets no
// pause then.
void WaitEvents(double seconds) {
    if (!EnsureDisplay()) return;
    Fl::wait(seconds);
}

DrawContext* CreateMeasuringContext() {
    if (!EnsureDisplay()) return nullptr;
    return new MeasureContext();
}

}  // namespace fltk
}  // namespace wxr::screen
