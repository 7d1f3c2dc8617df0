// The link with the host: the command line, the four window messages, the result
// block, and the filter's hidden main window that the host's messages reach.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <sys/types.h>

#include "app/import_driver.h"
#include "model/import_options.h"
#include "pipeline/import_pipeline.h"
#include "platform/process_watch.h"
#include "platform/window.h"

namespace wxr {

struct ImportJob;

constexpr std::uint16_t WM_FILTER_RESULT = 3073;   // filter to host: the job has ended
constexpr std::uint16_t WM_FILTER_QUIT = 3080;     // host to filter: end the filter
constexpr std::uint16_t WM_FILTER_IMPORT = 3081;   // host to filter: import this font
constexpr std::uint16_t WM_FILTER_STARTED = 3083;  // filter to host: a job is about to start
constexpr std::size_t kResultBlockSize = 256;
constexpr std::size_t kImportPathChars = 255;

// The command line: the first token (up to the first blank) is the host window;
// the text after the first blank, when there is one, is the job text.
struct CommandLine {
    enum class Kind { Quiet, FileDialog, Job };
    Kind kind = Kind::Quiet;      // Quiet: empty line or a first token that is no integer
    std::int64_t hostWindow = 0;  // the first token's value
    bool batch = false;           // "@" in front of the path (removed from jobText)
    std::string jobText;          // path, then optionally a blank and an option block handle
};
CommandLine ParseCommandLine(std::string_view line);
// The text after the program name: the arguments joined by single blanks.
std::string JoinArguments(int argc, const char* const* argv);
// The handle of a live window named by the command line, or 0; *owner (when given) is
// the process that owns it, 0 when that is not known yet. With connection, the look
// at the window keeps its connection open there, for the first message (-1: none).
Hwnd HostWindowOf(const CommandLine& cl, pid_t* owner = nullptr, int* connection = nullptr);

// Takes the host's option block: copies its first 501 bytes into options when the block
// holds that many (false otherwise, options unchanged). The block is freed either way.
bool TakeOptionBlock(std::uint16_t handle, ImportOptions& options);
// The zero-terminated path in a shared block, at most 255 bytes; empty when there is none.
std::string ReadPathBlock(std::uint32_t handle);

// The host's side: changes the option block by one KEY=VALUE with a profile key name
// (PasteSubrs, PasteComposites, Connections, SkipEmptyChars, Trace: yes/no;
// HintReplace: read/ignore/paste/drop; Kerning: afm/pfm/none; AFMPath, PFMPath,
// INFPath: directory lists). False with *why on a bad key or value.
bool ApplyOptionSetting(ImportOptions& options, std::string_view keyValue, std::string* why);

// The filter's side of the link for its whole run.
class HostLink {
public:
    // hostPid: the process that owns hostWindow when it is known already (0: looked up
    // when the link opens).
    // hostConnection: an open connection to hostWindow from HostWindowOf, which carries
    // the first WM_FILTER_STARTED (the link closes it otherwise).
    // wrap (when given) wraps the outline builders of every import (see RunImportJob).
    HostLink(ImportJob& job, Hwnd hostWindow, pid_t hostPid = 0, int hostConnection = -1, BuilderWrap wrap = {})
        : job_(job), host_(hostWindow), wrap_(std::move(wrap)), hostPid_(hostPid), hostConnection_(hostConnection) {}
    ~HostLink();
    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;

    // Creates FilterMainWindow (a message endpoint only: it is never shown).
    bool open();
    Hwnd window() const { return self_; }
    // Where each job's report line goes (-1: nowhere), see app/job_report.h.
    void reportTo(int fd) { reportFd_ = fd; }
    bool running() const { return self_ != 0 && !quit_; }

    // A command-line job: WM_FILTER_STARTED, the job, the answer; ends after a batch job.
    void runCommandLineJob(const CommandLine& cl);
    // The file dialog's path: the dialog starts from lastDirectory; a chosen font is
    // imported (no WM_FILTER_STARTED), then the answer and the end of the filter.
    void runFileDialogPath(std::string_view lastDirectory = "*.pfb");
    // Serves the host's messages until WM_FILTER_QUIT, or until the host window is gone
    // (looked at every checkMs milliseconds).
    void messageLoop(int checkMs = 1000);
    // Reports job.outcome.ResultPath with WM_FILTER_RESULT (exactly once per job).
    void answerHost();
    // The handler of FilterMainWindow.
    std::int32_t handleMessage(std::uint16_t msg, std::uint16_t wParam, std::uint32_t lParam);

private:
    // WM_FILTER_STARTED, the job, then the answer.
    void runJob(std::string_view jobText);
    void close();
    // A dialog on the screen ends without the person when a stop signal has come or the
    // host has ended (the screen's modal watch).
    static bool DialogMustEnd(void* link);
    // The display went away: the filter ends as it ends without a screen. A finished
    // result (behind the note on glyphs left out) is answered; a running job is
    // cancelled and its file removed; the link is closed. Does not return.
    [[noreturn]] static void EndWithoutDisplay(void* link);

    ImportJob& job_;
    Hwnd host_ = 0;
    BuilderWrap wrap_;
    pid_t hostPid_ = 0;  // the program that owns host_ at the start: only it is answered
    int hostConnection_ = -1;  // kept from the first look at host_, until the first message
    Hwnd self_ = 0;
    bool quit_ = false;
    bool busy_ = false;  // a job is running: a nested WM_FILTER_IMPORT is refused
    int reportFd_ = -1;
    bool owesAnswer_ = false;  // a job or the file dialog runs whose WM_FILTER_RESULT is due
    ProcessWatch hostWatch_;   // the host's end, seen while a dialog runs
    JobCarry carry_;           // what one job of the session leaves for the next
};

}  // namespace wxr
