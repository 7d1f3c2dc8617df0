// A reading of the font program or a text file with the Diagnostics its failures go to: what
// the stream, tokenizer and value tests read with.
#pragma once

#include "fontprog/font_reader.h"
#include "model/status.h"

namespace wxr::test {

// A reading's progress on a screen, as the import shows it on the job's: Cancel pressed
// is recorded in diag as 8401.
class ScreenProgress : public ReadProgress {
public:
    ScreenProgress(ProgressScreen& screen, Diagnostics& diag) : screen_(screen), diag_(diag) {}
    void showText(ProgressControl control, std::string_view text) override { screen_.setText(control, text); }
    void showNumber(ProgressControl control, long value) override { screen_.setNumber(control, value); }
    bool stopRequested() override {
        if (!diag_.failed() && screen_.pumpCancel()) diag_.fail(err::Cancelled);
        return diag_.failed();
    }

private:
    ProgressScreen& screen_;
    Diagnostics& diag_;
};

struct ReadingJob {
    FontReader reading;
    Diagnostics status;
    bool failed() const { return status.failed(); }
};

}  // namespace wxr::test
