// The custom controls of the dialog look: plate buttons, picture check boxes and radio
// buttons, spin buttons, the TCONTROL labels and the panels' classes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/screen/dialog.h"

namespace wxr {

// The look of push buttons: bevels, caption or "@"/"#" picture, focus rectangle.
class PlateButton : public screen::ControlBehavior {
public:
    void paint(screen::Control& c, screen::DrawContext& dc) override;
};

// Check boxes and radio buttons drawn from a six-frame picture strip.
class PictureButton : public screen::ControlBehavior {
public:
    explicit PictureButton(bool radio) : radio_(radio) {}
    void paint(screen::Control& c, screen::DrawContext& dc) override;
    bool mouse(screen::Control& c, const screen::MouseEvent& e) override;
    // The frame shown: checked (0 or 1) + 2 while pressed, or + 4 when disabled.
    static int FrameIndex(int checked, bool pressed, bool disabled);

private:
    bool radio_;
};
class PictureCheckBox : public PictureButton {
public:
    PictureCheckBox() : PictureButton(false) {}
};
class PictureRadioButton : public PictureButton {
public:
    PictureRadioButton() : PictureButton(true) {}
};

// Up/down arrows on control n + 1000 that step the number in field n.
class SpinButton : public screen::ControlBehavior {
public:
    static constexpr int kTimerId = 1;
    static constexpr int kRepeatMs = 112;
    SpinButton(std::uint16_t fieldId, double low, double high) : field_(fieldId), low_(low), high_(high) {}
    void paint(screen::Control& c, screen::DrawContext& dc) override;
    bool mouse(screen::Control& c, const screen::MouseEvent& e) override;
    void timer(screen::Control& c, int timerId) override;
    // Steps the field by step (negative: down) within the range.
    void stepField(screen::Control& c, double step);
    // The step of timer tick number tick (counted from 1): none on the first.
    static int StepOfTick(int tick) { return tick < 2 ? 0 : tick / 7 + 1; }

private:
    void end(screen::Control& c);
    std::uint16_t field_;
    double low_, high_;
    int direction_ = 0;   // +1 up, -1 down, 0 not pressed
    int ticks_ = 0;
};

// The new text of a field reading text stepped by step, or nothing when the field stays
// as it is (the result leaves low..high, or the text is not a number). Two decimals
// when the text holds a ".", else a rounded integer; empty text counts as 0.
std::optional<std::string> SpinStepText(std::string_view text, double step, double low, double high);

// The arrow column of TCONTROL style 257 (grey line at x = 0, white at x = 14, up arrow
// at the top, down arrow at the bottom); pressed: +1 up, -1 down shown inverted.
void DrawArrowColumn(screen::DrawContext& dc, int pressed);

// The text of a caption without its "&" marks ("&&" stays one "&").
std::string WithoutPrefixMarks(std::string_view caption);

}  // namespace wxr
