// The filter child that wxr-host serves: its start, the messages it sends to the host window,
// its job reports, its end, and what it leaves behind.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/global_memory.h"
#include "platform/window.h"

namespace wxr::host {

// Ctrl-C: the first one is passed on to the filter, which cancels its job and answers with
// no result, and the session sends no further font; a second one kills the filter. SIGTERM
// and SIGHUP count as Ctrl-C.
void CatchInterrupts();
int Interrupts();
// The child's end wakes the host's wait (a pidfd, else a pipe written on SIGCHLD).
void CatchChildEnd();

// $WXR_FILTER, else wxr beside wxr-host.
std::string FilterProgram();
// One job's limit: 300 s, or $WXR_HOST_JOB_LIMIT seconds.
int JobLimitMs();

// What the host learnt of one job: the result path of WM_FILTER_RESULT (empty: none) and the
// filter's report of the job when it gave one (code 0 for a result, else its error code).
struct JobAnswer {
    std::string path;
    bool reported = false;
    int code = 0;
    int leftOut = 0;
    int glyphs = 0;          // glyph groups in the result
    int kernPairs = 0;       // kern pairs in the result
    std::string kernFrom;    // "afm", "pfm" or "-" (none)
    std::string text;
};

class FilterProcess {
public:
    FilterProcess() = default;
    ~FilterProcess();
    FilterProcess(const FilterProcess&) = delete;
    FilterProcess& operator=(const FilterProcess&) = delete;

    bool open();   // the host window
    // Starts the filter with these arguments after its program name.
    bool start(const std::vector<std::string>& args);
    // Serves messages until done() holds or the filter has ended; waitMs < 0: no limit.
    bool waitFor(const std::function<bool()>& done, int waitMs = -1);
    // Waits for the filter to end; it is killed when it does not within the quit limit.
    void finish();
    // Ends a filter that does not answer any more, saying why.
    void kill(const char* why);
    // Sends WM_FILTER_IMPORT: the wait ends when the filter answers, ends or the job limit
    // passes (timedOut then). meanwhile (when given) runs once while the filter works on the
    // job (after its WM_FILTER_STARTED).
    std::optional<std::int32_t> import(GlobalHandle block, GlobalHandle path, bool* timedOut,
                                       std::function<void()> meanwhile = {});
    void quit();
    // Says how a filter ended that had not answered every job, and removes what it left: its
    // window endpoint, its blocks and the exchange files it had not handed over.
    void cleanUp(bool answeredEveryJob);

    bool running() { return reap(); }
    Hwnd window() const { return window_; }
    Hwnd filter() const { return filter_; }
    std::size_t jobsStarted() const { return started_; }
    const std::vector<JobAnswer>& answers() const { return answers_; }
    // How the filter ended ("exit status 0", "killed by signal 9"), once it has.
    std::string endedHow() const;
    bool killed() const { return killed_; }
    void setQuiet(bool quiet) { quiet_ = quiet; }

private:
    void ended(int status);
    bool reap();   // false once the child has ended
    std::int32_t handle(std::uint16_t msg, std::uint16_t w, std::uint32_t l);
    void readReports();

    Hwnd window_ = 0;
    Hwnd filter_ = 0;
    pid_t child_ = 0;
    int childFd_ = -1;
    int reportFd_ = -1;     // the reading end of the filter's job reports
    std::string reportText_;
    std::vector<std::string> reports_;   // complete report lines not yet matched to an answer
    int status_ = 0;
    bool running_ = false;
    bool killed_ = false;
    bool quiet_ = false;
    std::size_t started_ = 0;
    std::vector<JobAnswer> answers_;
};

// Whether path names an exchange file as the filter makes them: "ZEZ" and six characters in
// the filter's temporary directory, a regular file of this user with one name.
bool IsExchangeFileOfFilter(const std::string& path);

}  // namespace wxr::host
