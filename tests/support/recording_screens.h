// Screens that record what a job shows, for in-process tests.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/progress.h"

namespace wxr::test {

class RecordingProgress : public ProgressScreen {
public:
    void open() override {
        ++opened;
        if (onOpen) onOpen();
    }
    void close() override {
        ++closed;
        if (onClose) onClose();
    }
    void setText(ProgressControl control, std::string_view text) override {
        texts.emplace_back(control, std::string(text));
    }
    // Cancel is pressed at poll number cancelAtPoll (counting from 1; 0 never), or when
    // onPoll says so.
    bool pumpCancel() override {
        ++polls;
        if (onPoll && onPoll()) return true;
        return polls == cancelAtPoll && cancelAtPoll != 0;
    }

    // The texts shown in one control, in order.
    std::vector<std::string> textsOf(ProgressControl control) const;
    // Whether the control ever showed that text.
    bool shown(ProgressControl control, std::string_view text) const;
    // The control's last text, "<never set>" when it showed none.
    std::string last(ProgressControl control) const;

    int opened = 0;
    int closed = 0;
    long polls = 0;
    long cancelAtPoll = 0;
    std::vector<std::pair<ProgressControl, std::string>> texts;
    std::function<void()> onOpen;    // called when the window opens
    std::function<bool()> onPoll;    // called at each poll: true presses Cancel
    std::function<void()> onClose;   // called when the window closes
};

class RecordingMessages : public MessageScreen {
public:
    void showMessage(std::string_view text) override {
        if (onShow) onShow();
        messages.emplace_back(text);
    }
    std::vector<std::string> messages;
    std::function<void()> onShow;   // called before each message is kept
};

}  // namespace wxr::test
