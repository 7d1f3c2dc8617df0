// The progress window as the stages see it. The screen behind it is chosen by the
// program (headless status line, a real window, or a test's recorder).
#pragma once

#include <string_view>

namespace wxr {

struct ImportJob;

enum class ProgressControl {
    FontLine = 200,
    StageLine = 201,
    CharsCounter = 110,
    SubrsCounter = 113,
    HintsCounter = 223,
    SubrsLabel = 300,
    HintsLabel = 301,
    CornerLabel = 400,
};

// What a screen offers for one job's progress window.
class ProgressScreen {
public:
    virtual ~ProgressScreen() = default;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual void setText(ProgressControl control, std::string_view text) = 0;
    // Serves pending events without waiting; returns true when Cancel was pressed.
    virtual bool pumpCancel() = 0;
};

// What a screen offers for messages to the user.
class MessageScreen {
public:
    virtual ~MessageScreen() = default;
    virtual void showMessage(std::string_view text) = 0;
};

void OpenProgressWindow(ImportJob& job);
void CloseProgressWindow(ImportJob& job);
void SetProgressText(ImportJob& job, ProgressControl control, std::string_view text);
void SetProgressNumber(ImportJob& job, ProgressControl control, long value);
// True when the job must stop (ErrorCode above zero, or Cancel pressed: 8401).
bool PollProgress(ImportJob& job);
// The job's message in the D_MSG box; text at most 120 characters.
void ShowMessageDialog(ImportJob& job, std::string_view text);

}  // namespace wxr
