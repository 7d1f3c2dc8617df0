// A filter whose dialog waits for the person still hears its host and its signals: the
// host's end, SIGTERM, SIGHUP or SIGINT end the dialog as Cancel, and the filter ends as
// it ends without a screen, leaving nothing behind. The note on glyphs left out comes
// after a finished result: whatever ends it, the result is answered; so it is when the X
// server goes away under it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "gui/dialog_driving.h"
#include "gui/gui_support.h"
#include "hostlib/dialog_templates.h"
#include "support/child_process.h"
#include "support/fonts.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

using namespace test;

const std::string kNimbus = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";   // 855 glyphs: the note
constexpr int kOptionsButton = 300;   // "Options..." of the file dialog

// Waits up to seconds for the process (not a child of this one) to end.
bool WaitForEnd(pid_t pid, double seconds) {
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return errno == ESRCH;
    pollfd p{fd, POLLIN, 0};
    bool ended = ::poll(&p, 1, static_cast<int>(seconds * 1000)) > 0;
    ::close(fd);
    return ended;
}

// The file named by the answer in wxr-host's output is whole (wxr-dump reads it to its
// end); it is removed afterwards, being the host's file, left where wxr-host leaves it
// without -o.
void ExpectWholeAnsweredFile(const std::string& out, const std::string& why) {
    const std::string result = "WM_FILTER_RESULT /";
    auto at = out.find(result);
    ASSERT_NE(at, std::string::npos) << why;
    const std::string path = out.substr(at + result.size() - 1, out.find('\n', at) - at - result.size() + 1);
    int dumped = -1;
    Capture(ShellQuote(ProgramPath("wxr-dump")) + " --info " + ShellQuote(path) + " >/dev/null", &dumped);
    EXPECT_EQ(dumped, 0) << path;
    ::unlink(path.c_str());
}

// wxr-host started as a person starts it, with its own TMPDIR, runtime directory and
// profile; its output in files.
class HostRun {
public:
    explicit HostRun(const std::vector<std::string>& args) {
        ::mkdir(dir.file("tmp").c_str(), 0700);
        WriteFile(dir.file("gxw.ini"), "[Type1Import]\n");
        int out = ::open(dir.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int err = ::open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::vector<std::string> argv{ProgramPath("wxr-host")};
        argv.insert(argv.end(), args.begin(), args.end());
        host = Spawn(argv,
                     Environment({"TMPDIR=" + dir.file("tmp"), "WXR_RUNTIME_DIR=" + dir.file("rt"),
                                  "WXR_PROFILE=" + dir.file("gxw.ini")}),
                     out, err);
        ::close(out);
        ::close(err);
    }
    ~HostRun() {
        if (host > 0 && !status) {
            ::kill(host, SIGKILL);
            ::waitpid(host, nullptr, 0);
        }
        if (filter > 0) ::kill(filter, SIGKILL);
    }
    // The filter the host started (its one child), once it runs.
    pid_t findFilter() {
        std::ifstream f("/proc/" + std::to_string(host) + "/task/" + std::to_string(host) + "/children");
        f >> filter;
        return filter;
    }
    // The host's exit status, waiting up to seconds; nullopt when it did not end.
    std::optional<int> wait(double seconds) {
        if (!status) {
            bool timedOut = false;
            int rc = WaitFor(host, static_cast<int>(seconds * 1000), &timedOut);
            if (!timedOut) status = rc;
        }
        return status;
    }
    std::string out() const { return ReadFile(dir.file("stdout")); }
    std::string err() const { return ReadFile(dir.file("stderr")); }
    std::string why() const { return "stdout: " + out() + "\nstderr: " + err(); }
    // What the filter left in the temporary and runtime directories: its exchange files,
    // its held list, its endpoint and blocks (the host's own endpoint aside).
    std::vector<std::string> filterLeftovers() const {
        std::vector<std::string> left;
        for (const char* sub : {"tmp", "rt"}) {
            std::error_code ec;
            for (auto it = std::filesystem::directory_iterator(dir.file(sub), ec);
                 !ec && it != std::filesystem::directory_iterator(); ++it) {
                const std::string name = it->path().filename();
                if (name == hostWindowFile) continue;
                left.push_back(std::string(sub) + "/" + name);
            }
        }
        return left;
    }

    TempDir dir;
    pid_t host = -1;
    pid_t filter = -1;
    std::optional<int> status;
    std::string hostWindowFile;   // the host's endpoint, left when the host is killed
};

// The host's endpoint: the window the filter was started for (its first argument).
std::string HostEndpoint(const HostRun& run) {
    std::ifstream f("/proc/" + std::to_string(run.filter) + "/cmdline");
    std::string program, window;
    std::getline(f, program, '\0');
    std::getline(f, window, '\0');
    return "window-" + window;
}

enum class Stop { KillHost, Term, Hup, Int };
const char* Name(Stop s) {
    switch (s) {
    case Stop::KillHost: return "host killed";
    case Stop::Term: return "SIGTERM";
    case Stop::Hup: return "SIGHUP";
    case Stop::Int: return "SIGINT";
    }
    return "";
}

// Stops the run the given way while its dialog shows.
void StopWhileShown(HostRun& run, Stop how) {
    if (how == Stop::KillHost) {
        run.hostWindowFile = HostEndpoint(run);
        ::kill(run.host, SIGKILL);
        run.wait(10);
        return;
    }
    ::kill(run.filter, how == Stop::Term ? SIGTERM : how == Stop::Hup ? SIGHUP : SIGINT);
}

TEST(DialogStop, TheNoteOnGlyphsLeftOutEndsAndTheResultIsAnswered) {
    WXR_NEED_FONTS(FileExists(kNimbus) ? std::vector<std::string>{kNimbus} : std::vector<std::string>{},
                   "fonts-urw-base35");
    for (Stop how : {Stop::KillHost, Stop::Term, Stop::Hup, Stop::Int}) {
        SCOPED_TRACE(Name(how));
        // 640 slots, fewer than the font needs: the note comes, and the result is partial.
        HostRun run({"import", kNimbus, "--option", "MaxGlyphs=640"});
        unsigned long note = WaitForWindow("D_MSG", 30);
        ASSERT_NE(note, 0u) << run.why();
        if (how == Stop::Term) SaveScreenShot("glyphs_left_out_note", note);
        ASSERT_GT(run.findFilter(), 0);
        StopWhileShown(run, how);
        ASSERT_TRUE(WaitForEnd(run.filter, 20)) << "the filter still runs with its note on the screen";
        run.filter = -1;
        EXPECT_FALSE(WindowShown("D_MSG"));
        if (how == Stop::KillHost) {
            EXPECT_EQ(run.filterLeftovers(), std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(run.wait(20), std::optional<int>(3)) << run.why();
        ExpectWholeAnsweredFile(run.out(), run.why());
        EXPECT_EQ(run.filterLeftovers(), std::vector<std::string>{});
    }
}

TEST(DialogStop, AFailedJobsMessageEndsAndNothingIsLeft) {
    for (Stop how : {Stop::KillHost, Stop::Term, Stop::Hup, Stop::Int}) {
        SCOPED_TRACE(Name(how));
        TempDir fonts;
        const std::string bad = fonts.write("bad.pfb", "This is no font program, only some forty bytes of text.\n");
        HostRun run({"import", bad});
        ASSERT_NE(WaitForWindow("D_MSG", 30), 0u) << run.why();
        ASSERT_GT(run.findFilter(), 0);
        StopWhileShown(run, how);
        ASSERT_TRUE(WaitForEnd(run.filter, 20)) << "the filter still runs with its message on the screen";
        run.filter = -1;
        EXPECT_FALSE(WindowShown("D_MSG"));
        if (how != Stop::KillHost) {
            EXPECT_EQ(run.wait(20), std::optional<int>(1)) << run.why();
            EXPECT_NE(run.out().find("WM_FILTER_RESULT 0\n"), std::string::npos) << run.why();
        }
        EXPECT_EQ(run.filterLeftovers(), std::vector<std::string>{});
    }
}

TEST(DialogStop, TheFileDialogAndItsOptionsEndAsCancel) {
    const screen::DialogTemplate& fileDialog = *FindLibraryDialogTemplate("I_T1");
    struct Case {
        Stop how;
        bool options;   // the import options are open over the file dialog
    };
    const Case cases[] = {{Stop::KillHost, false}, {Stop::Term, false}, {Stop::Hup, false}, {Stop::Int, false},
                          {Stop::KillHost, true},  {Stop::Term, true},  {Stop::Int, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Name(c.how)) + (c.options ? ", the options open" : ""));
        HostRun run({"pick"});
        unsigned long w = WaitForWindow("I_T1", 20);
        ASSERT_NE(w, 0u) << run.why();
        if (c.options) {
            ClickControl(w, fileDialog, kOptionsButton, 250);
            unsigned long options = WaitForWindow("IMPORT_OPTIONS", 20);
            ASSERT_NE(options, 0u) << run.why();
            if (c.how == Stop::Term) SaveScreenShot("import_options_before_sigterm");
        }
        ASSERT_GT(run.findFilter(), 0);
        StopWhileShown(run, c.how);
        ASSERT_TRUE(WaitForEnd(run.filter, 20)) << "the filter still runs with its dialog on the screen";
        run.filter = -1;
        EXPECT_FALSE(WindowShown("I_T1"));
        EXPECT_FALSE(WindowShown("IMPORT_OPTIONS"));
        if (c.how != Stop::KillHost) {
            EXPECT_EQ(run.wait(20), std::optional<int>(1)) << run.why();
            EXPECT_EQ(run.out(), "WM_FILTER_RESULT 0\n") << run.why();
        }
        EXPECT_EQ(run.filterLeftovers(), std::vector<std::string>{});
    }
}

TEST(DialogStop, WhenTheDisplayGoesAwayTheFilterEndsAsWithoutAScreen) {
    WXR_NEED_FONTS(FileExists(kNimbus) ? std::vector<std::string>{kNimbus} : std::vector<std::string>{},
                   "fonts-urw-base35");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* window;
        int status;          // wxr-host's: 3 a result with glyphs left out, 1 none
        bool result;         // the answer names the finished file
    };
    const Case cases[] = {
        {"the note after a finished result", {"import", kNimbus, "--option", "MaxGlyphs=640"}, "D_MSG", 3, true},
        {"the file dialog", {"pick"}, "I_T1", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Xvfb x("800x600x24");   // this test's own server, which it takes away
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        ScopedEnv display("DISPLAY", x.display().c_str());
        HostRun run(c.args);
        ASSERT_NE(WaitForWindow(c.window, 30), 0u) << run.why();
        ASSERT_GT(run.findFilter(), 0);
        x.stop();
        ASSERT_TRUE(WaitForEnd(run.filter, 20)) << "the filter outlives its display";
        run.filter = -1;
        ASSERT_EQ(run.wait(20), std::optional<int>(c.status)) << run.why();
        const std::string out = run.out();
        if (c.result) {
            ExpectWholeAnsweredFile(out, run.why());
        } else {
            EXPECT_NE(out.find("WM_FILTER_RESULT 0\n"), std::string::npos) << run.why();
        }
        EXPECT_EQ(run.filterLeftovers(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace wxr
