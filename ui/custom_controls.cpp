/*
 * Paints dialog controls from their text, style and state, and turns presses on a pair of arrows
 * into edits of a number field. The paint methods keep no drawing state of their own: they read
 * the Control on each call and fetch pictures by name through DivezarContext(), where a select has
 * to come before the copyTo that draws from it. A spin press runs from mouse through stepField to
 * SpinStepText, timer repeats that path with growing steps, and end closes it. Between those calls
 * direction_ tells whether a press is running and ticks_ how long it has lasted.
 */
#include "ui/custom_controls.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "hostlib/divezar.h"
#include "ui/dialog_base.h"

namespace wxr {

using namespace screen;

namespace {

constexpr int kTextLimit = 72;   // characters a TCONTROL label draws

// Counts UTF-8 characters, not bytes, so a cut never splits a well-formed one. The lead byte gives
// the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so three.
std::string CutTo(std::string_view s, std::size_t chars) {
    std::size_t n = 0, i = 0;
    while (i < s.size() && n < chars) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        ++n;
    }
    // A sequence broken off at the end of s can push i past its size, hence the min.
    return std::string(s.substr(0, std::min(i, s.size())));
}

// Two bevel lines of a plate button: light top and left, dark bottom and right (or the
// other way round), inset by inset pixels.
void Bevel(DrawContext& dc, int w, int h, int inset, bool sunken) {
    Rgb topLeft = sunken ? kBlack : kWhite, bottomRight = sunken ? kWhite : kBlack;
    int l = inset, t = inset, r = w - 1 - inset, b = h - 1 - inset;
    if (r < l || b < t) return;
    dc.line(l, t, r, t, topLeft);
    dc.line(l, t, l, b, topLeft);
    dc.line(l, b, r, b, bottomRight);
    dc.line(r, t, r, b, bottomRight);
}

// A picture of frames side by side, frame k drawn centred in the control.
void DrawFrameCentred(DrawContext& dc, const Picture& p, int frames, int k, int dx, int dy) {
    // Integer division: a strip 48 wide with 3 frames gives 16, and frame 2 starts at x = 32.
    // Columns left over by an uneven width are never drawn.
    int fw = p.width / frames;
    int x = (dc.width() - fw) / 2 + dx, y = (dc.height() - p.height) / 2 + dy;
    dc.drawPicture(p, {k * fw, 0, fw, p.height}, {x, y});
}

// A picture squeezed (or stretched) to height h, rows taken by nearest neighbour.
Picture Squeezed(const Picture& p, int h) {
    Picture s;
    s.width = p.width;
    s.height = h;
    for (int y = 0; y < h; ++y) {
        // Going from 16 rows to 8 takes source rows 0, 2, 4 and so on. Pixels are appended row by
        // row, left to right.
        int sy = std::min(p.height - 1, y * p.height / std::max(1, h));
        for (int x = 0; x < p.width; ++x) s.pixels.push_back(p.at(x, sy));
    }
    return s;
}

// TCONTROL: labels, pictures and the arrow column, by style number.
class TControl : public ControlBehavior {
public:
    void paint(Control& c, DrawContext& dc) override {
        // Nine bits are kept because 257 is 0x101 and would not fit in eight.
        unsigned style = c.style() & 0x1FF;
        if (style == 257) {
            DrawArrowColumn(dc, 0);
            return;
        }
        std::string text = c.text();
        int w = dc.width(), h = dc.height();
        if (!text.empty() && text[0] == '@') {
            const Picture* p = DivezarContext().select(std::string_view(text).substr(1));
            if (p == nullptr) return;
            int x = style == 2 ? w - p->width : style == 12 ? 0 : (w - p->width) / 2;
            if (style == 6) dc.fillRect({0, 0, w, h}, kWhite);
            DivezarContext().copyTo(dc, {0, 0, p->width, p->height}, {x, (h - p->height) / 2});
            return;
        }
        if (style == 6) {
            dc.fillRect({0, 0, w, h}, kWhite);
            dc.frameRect({0, 0, w, h}, kBlack);
            return;
        }
        text = CutTo(text, kTextLimit);
        if (text.empty()) return;
        int tw = dc.textWidth(text), th = dc.lineHeight();
        // With w = 100 and tw = 40, style 2 starts at 60, style 12 at 0 and the others at 30. The
        // white fill covers just the text's width, so the rest of the control keeps its
        // background.
        int x = style == 2 ? w - tw : style == 12 ? 0 : (w - tw) / 2;
        dc.fillRect({x, 0, tw, std::min(th, h)}, kWhite);   // opaque text on white
        dc.drawText(x, 0, text, c.enabled() ? kBlack : kGrey);
    }
};

// UpPlate and DownPlate draw nothing: the dialog's erase pass draws their edges.
class Plate : public ControlBehavior {
public:
    void paint(Control&, DrawContext&) override {}
};

}  // namespace

// The static flag makes repeated calls harmless. Plate and TControl are local to this source file,
// so other code reaches them through the names registered here.
void RegisterDialogClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    ControlClass plate;
    plate.make = [](Control&) { return std::make_unique<Plate>(); };
    plate.disabledAtCreation = true;
    plate.isStatic = true;
    RegisterControlClass("UpPlate", plate);
    RegisterControlClass("DownPlate", plate);
    ControlClass label;
    label.make = [](Control&) { return std::make_unique<TControl>(); };
    label.isStatic = true;
    RegisterControlClass("TCONTROL", label);
}

// "&Save && Exit" becomes "Save & Exit". The extra ++i skips the second "&" of a pair, which would
// otherwise be read as a new mark; a lone "&" at the end is dropped.
std::string WithoutPrefixMarks(std::string_view caption) {
    std::string r;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                r += '&';
                ++i;
            }
            continue;
        }
        r += caption[i];
    }
    return r;
}

void PlateButton::paint(Control& c, DrawContext& dc) {
    int w = dc.width(), h = dc.height();
    bool down = c.pressed(), disabled = !c.enabled();
    dc.fillRect({0, 0, w, h}, kLightGrey);
    Bevel(dc, w, h, 0, down);
    if (c.isDefault()) Bevel(dc, w, h, 1, down);
    int shift = down ? 1 : 0;
    std::string caption = c.text();
    if (!caption.empty() && (caption[0] == '@' || caption[0] == '#')) {
        const Picture* p = DivezarContext().select(std::string_view(caption).substr(1));
        if (p != nullptr) {
            bool three = caption[0] == '#';
            // Disabled wins over pressed. "#" strips hold normal, pressed and disabled; "@" strips
            // hold normal and disabled, so there a press shows only by the bevel and the one-pixel
            // shift.
            int frame = three ? (disabled ? 2 : down ? 1 : 0) : (disabled ? 1 : 0);
            // "#" pictures have a pressed frame of their own: they are not moved.
            DrawFrameCentred(dc, *p, three ? 3 : 2, frame, three ? 0 : shift, three ? 0 : shift);
        }
    } else {
        std::string text = WithoutPrefixMarks(caption);
        int tw = dc.textWidth(text), th = dc.lineHeight();
        dc.drawText((w - tw) / 2 + shift, (h - th) / 2 + shift, text, disabled ? kGrey : kBlack);
    }
    if (c.hasFocus()) dc.focusRect({3, 3, w - 6, h - 6});
}

// Pressed is tested before disabled, and any nonzero checked counts as 1, so the result stays
// within 0 to 5. Checked and pressed gives 3, checked and disabled 5.
int PictureButton::FrameIndex(int checked, bool pressed, bool disabled) {
    int base = checked ? 1 : 0;
    if (pressed) return base + 2;
    if (disabled) return base + 4;
    return base;
}

void PictureButton::paint(Control& c, DrawContext& dc) {
    int w = dc.width(), h = dc.height();
    dc.fillRect({0, 0, w, h}, kLightGrey);
    const Picture* p = DivezarContext().select(radio_ ? "BMP_RADIOBUTTON" : "BMP_CHECKBOX");
    if (p == nullptr) return;
    int fw = p->width / 6;
    int frame = FrameIndex(c.checked(), c.pressed(), !c.enabled());
    bool leftText = (c.style() & bs::LeftText) != 0;
    std::string text = WithoutPrefixMarks(c.text());
    int tw = dc.textWidth(text), th = dc.lineHeight();
    int px = leftText ? w - fw : 0;
    DivezarContext().copyTo(dc, {frame * fw, 0, fw, p->height}, {px, (h - p->height) / 2});
    // Two pixels separate text and picture on either side. With w = 100, fw = 13 and tw = 40, left
    // text runs from 45 up to 85 and the picture starts at 87.
    int tx = leftText ? w - fw - 2 - tw : fw + 2;
    int ty = (h - th) / 2;
    dc.drawText(tx, ty, text, c.enabled() ? kBlack : kGrey);
    if (c.hasFocus() && !text.empty()) dc.focusRect({tx - 1, ty, tw + 2, th});
}

bool PictureButton::mouse(Control& c, const MouseEvent& e) {
    // A check box marked CLICK only shows its state: presses and double clicks do nothing.
    if (!radio_ && c.property("CLICK") != 0 && (e.kind == MouseKind::Down || e.kind == MouseKind::DoubleClick))
        return true;
    return false;
}

// Only the first 16 bytes of the text are read. A result outside the range is refused, not
// clamped: 98 stepped by 3 with high = 100 gives nothing.
std::optional<std::string> SpinStepText(std::string_view text, double step, double low, double high) {
    std::string t(text.substr(0, 16));
    double value = 0;
    std::size_t b = t.find_first_not_of(" \t");
    if (b != std::string::npos) {
        std::size_t e = t.find_last_not_of(" \t");
        std::string core = t.substr(b, e - b + 1);
        char* end = nullptr;
        value = std::strtod(core.c_str(), &end);
        // The whole trimmed text must be a number, so "12a" is refused; isfinite also refuses
        // "inf", "nan" and values too large for a double.
        if (end == core.c_str() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    }
    double result = value + step;
    if (result < low || result > high) return std::nullopt;
    char buf[64];
    if (t.find('.') != std::string::npos) std::snprintf(buf, sizeof buf, "%.2f", result);
    else std::snprintf(buf, sizeof buf, "%ld", std::lround(result));
    return std::string(buf);
}

void DrawArrowColumn(DrawContext& dc, int pressed) {
    int h = dc.height();
    dc.line(0, 0, 0, h - 1, kGrey);
    dc.line(14, 0, 14, h - 1, kWhite);
    const Picture* up = DivezarContext().select("SCR_BMPT");
    const Picture* down = up ? DivezarContext().select("SCR_BMPB") : nullptr;
    if (up == nullptr || down == nullptr) return;
    // In a column up to 23 high each arrow gets half the height, so the two can't overlap: h = 20
    // gives 10 each. Taller columns use the up picture's own height for both.
    int ah = h / 2 <= 11 ? h / 2 : up->height;
    Picture u = ah == up->height ? *up : Squeezed(*up, ah);
    Picture d = ah == down->height ? *down : Squeezed(*down, ah);
    dc.drawPicture(u, {0, 0, u.width, u.height}, {0, 0}, pressed > 0);
    dc.drawPicture(d, {0, 0, d.width, d.height}, {0, h - ah}, pressed < 0);
}

void SpinButton::paint(Control&, DrawContext& dc) { DrawArrowColumn(dc, direction_); }

// The field is looked up on each call, and a missing one is ignored. Step 0 still rewrites a valid
// number in standard form: "1.5" becomes "1.50".
void SpinButton::stepField(Control& c, double step) {
    Control* field = c.dialog().item(field_);
    if (field == nullptr) return;
    auto next = SpinStepText(field->text(), step, low_, high_);
    if (next) field->setText(*next);
}

bool SpinButton::mouse(Control& c, const MouseEvent& e) {
    Rect r = c.rect();
    int middle = r.h / 2;
    if (e.kind == MouseKind::Down || e.kind == MouseKind::DoubleClick) {
        if (e.button != MouseButton::Left) return true;
        // The middle row belongs to the up half: with h = 20, y = 10 steps up and 11 down. The
        // same test is used below to notice a change of half.
        direction_ = e.pos.y <= middle ? 1 : -1;
        ticks_ = 0;
        // Capture keeps mouse events coming once the pointer has left the control, which the
        // inside test below relies on. The first step follows at once, without waiting for the
        // timer.
        c.setCapture();
        c.setTimer(kTimerId, kRepeatMs);
        c.redraw();
        stepField(c, direction_);
        return true;
    }
    if (direction_ == 0) return true;
    if (e.kind == MouseKind::Up) {
        end(c);
        return true;
    }
    bool inside = e.pos.x >= 0 && e.pos.x < r.w && e.pos.y >= 0 && e.pos.y < r.h;
    int half = e.pos.y <= middle ? 1 : -1;
    // Leaving the control or crossing to the other arrow ends the press for good; coming back
    // needs a new click.
    if (!inside || half != direction_) end(c);
    return true;
}

void SpinButton::timer(Control& c, int timerId) {
    if (timerId != kTimerId || direction_ == 0) return;
    ++ticks_;
    // Tick 1 gives no step, ticks 2 to 6 step by 1, 7 to 13 by 2 and 14 to 20 by 3, so a held
    // button speeds up.
    int step = StepOfTick(ticks_);
    if (step > 0) stepField(c, direction_ * step);
}

// direction_ is cleared first, so a paint shows both arrows plain and late mouse or timer events
// stop at their guards. The zero step then tidies the number before the field gets the focus.
void SpinButton::end(Control& c) {
    direction_ = 0;
    c.redraw();
    c.releaseCapture();
    c.killTimer(kTimerId);
    stepField(c, 0);
    if (Control* field = c.dialog().item(field_)) field->focus();
}

}  // namespace wxr
