/*
 * Starts one virtual X server for the whole test program, points DISPLAY at it, and works the
 * windows on it by running xdotool, xwininfo and import as child processes. Capture runs those
 * shell commands, and its callers read their answer from the printed text or the exit status. The
 * server belongs to a global gtest environment, so DISPLAY is set before the first test and the
 * server is killed after the last. PumpUntil and PumpFor serve the program's own windows on the
 * calling thread, which the waits built on xdotool do not do.
 */
#include "gui/gui_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/screen/dialog.h"

namespace wxr::test {
namespace {

// The X server of the whole test program.
class XServer : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<Xvfb>("1024x768x24");
        // An empty display covers a failed pipe, fork or exec as well as 20 s of silence. The
        // assertion leaves SetUp, so DISPLAY is not changed then.
        ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start (is the xvfb package installed?)";
        ::setenv("DISPLAY", server_->display().c_str(), 1);
        ::unsetenv("WXR_HEADLESS");
        ::unsetenv("XAUTHORITY");
    }
    void TearDown() override { server_.reset(); }

private:
    std::unique_ptr<Xvfb> server_;
};

// The initialiser registers the environment before main runs, and gtest owns and deletes the
// object. The pointer exists only to make that call happen.
[[maybe_unused]] ::testing::Environment* const kServer = ::testing::AddGlobalTestEnvironment(new XServer);

}  // namespace

// Xvfb picks a free display number and tells it through a pipe. -noreset: the server must
// not start afresh when its last client (a look by xdotool) leaves while another connects.
Xvfb::Xvfb(const char* screenSize) {
    int p[2];
    if (::pipe(p) != 0) return;
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(p[0]);
        ::close(p[1]);
        return;
    }
    if (pid_ == 0) {
        ::close(p[0]);
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // The write end stays open across exec because pipe() sets no close-on-exec flag, so its
        // number can be handed to the server as text.
        std::string fd = std::to_string(p[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screenSize, "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(p[1]);
    std::string number;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        pollfd pfd{p[0], POLLIN, 0};
        if (::poll(&pfd, 1, 200) <= 0) continue;
        char c;
        // The parent has closed its own write end, so a child that dies gives end of file here and
        // the wait ends at once instead of after 20 s.
        if (::read(p[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number += c;
    }
    ::close(p[0]);
    // The bytes 9, 9 and newline give ":99".
    if (!number.empty()) display_ = ":" + number;
}

void Xvfb::stop() {
    // Without this check a second call, such as the destructor's after an explicit stop(), would
    // pass -1 to kill, which signals every process the user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string Capture(const std::string& command, int* status) {
    std::string out;
    FILE* f = ::popen(command.c_str(), "r");
    if (f == nullptr) {
        if (status) *status = -1;
        return out;
    }
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    int rc = ::pclose(f);
    // pclose returns a wait status, not an exit code: exit 3 gives 3, while a death by signal or a
    // failed pclose gives -1.
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

unsigned long WaitForWindow(const std::string& className, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The body runs before the clock is looked at, so even 0 seconds gives one search.
    do {
        // The anchors demand the whole name, so D_MSG does not match D_MSG2. The name is put in as
        // a regular expression inside single quotes.
        std::string out = Capture("xdotool search --onlyvisible --classname '^" + className + "$' 2>/dev/null");
        // Reads only the first id when several windows match; empty output gives 0.
        unsigned long id = std::strtoul(out.c_str(), nullptr, 10);
        if (id != 0) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return 0;
}

bool WindowShown(const std::string& className) {
    std::string out = Capture("xdotool search --onlyvisible --classname '^" + className + "$' 2>/dev/null");
    return std::strtoul(out.c_str(), nullptr, 10) != 0;
}

bool WindowViewable(unsigned long window) {
    std::string out = Capture("xwininfo -id " + std::to_string(window) + " 2>/dev/null");
    return out.find("Map State: IsViewable") != std::string::npos;
}

screen::Rect WindowGeometry(unsigned long window) {
    std::string out = Capture("xdotool getwindowgeometry --shell " + std::to_string(window));
    screen::Rect r;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // Takes lines such as "WIDTH=300"; other keys are passed over, and a field without its
        // line keeps the value it was constructed with.
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string k = line.substr(0, eq);
        int v = std::atoi(line.c_str() + eq + 1);
        if (k == "X") r.x = v;
        if (k == "Y") r.y = v;
        if (k == "WIDTH") r.w = v;
        if (k == "HEIGHT") r.h = v;
    }
    return r;
}

int Xdo(const std::string& arguments) {
    int status = 0;
    Capture("xdotool " + arguments + " 2>&1", &status);
    return status;
}

void ClickAt(int x, int y, int button) {
    // (mousemove --sync would wait for ever when the pointer is there already)
    Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click " + std::to_string(button));
}

void KeyTo(unsigned long window, const std::string& key) {
    // The key command names no window and goes to whichever has the focus, so --sync waits until
    // the focus has arrived.
    Xdo("windowfocus --sync " + std::to_string(window));
    Xdo("key " + key);
}

ScreenShot TakeScreenShot() {
    ScreenShot s;
    int status = 0;
    std::string bytes = Capture("import -window root -depth 8 rgb:- 2>/dev/null", &status);
    s.width = 1024;
    s.height = 768;
    // The raw picture must be 1024 * 768 * 3 = 2359296 bytes, so these numbers have to follow the
    // screen size given in XServer. ScreenShot::at checks no bounds: a failed shot has no pixel
    // that may be read.
    if (status != 0 || bytes.size() != static_cast<std::size_t>(s.width) * s.height * 3) {
        ADD_FAILURE() << "screenshot failed (ImageMagick's import)";
        s.width = s.height = 0;
        return s;
    }
    s.rgb.assign(bytes.begin(), bytes.end());
    return s;
}

std::string SaveScreenShot(const std::string& name, unsigned long window) {
    std::string dir = std::string(WXR_BINARY_DIR) + "/screenshots";
    ::mkdir(dir.c_str(), 0755);
    std::string path = dir + "/" + name + ".png";
    std::string which = window == 0 ? "root" : std::to_string(window);
    Capture("import -window " + which + " '" + path + "' 2>/dev/null");
    return path;
}

bool PumpUntil(const std::function<bool()>& pred, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        // Asks once more at the deadline, as pred may have come true since the loop's own check.
        if (std::chrono::steady_clock::now() >= until) return pred();
        screen::WaitEvents(0.01);
    }
    return true;
}

void PumpFor(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) screen::WaitEvents(0.01);
}

}  // namespace wxr::test
