// Start-up of the filter, in the order the host relies on: defaults, the command
// line's checks (ending quietly when they fail), the main window, the job, the loop.
#include "app/filter_program.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/host_link.h"
#include "app/job_report.h"
#include "app/language_choice.h"
#include "model/import_options.h"
#include "pipeline/import_job.h"
#include "app/preferences.h"
#include "hostlib/bhex.h"
#include "platform/files.h"
#include "platform/leftovers.h"
#include "platform/signals.h"
#include "platform/stack_limit.h"
#include "platform/profile.h"
#include "platform/runtime_dir.h"
#include "platform/screen/dialog.h"
#include "ui/screens.h"

namespace wxr {

namespace {

// The progress screen of the filter: Cancel is also a Ctrl-C, SIGTERM or SIGHUP.
class SignalCancelScreen : public ProgressScreen {
public:
    explicit SignalCancelScreen(std::unique_ptr<ProgressScreen> inner) : inner_(std::move(inner)) {}
    void open() override { inner_->open(); }
    void close() override { inner_->close(); }
    void setText(ProgressControl c, std::string_view t) override { inner_->setText(c, t); }
    void setNumber(ProgressControl c, long v) override { inner_->setNumber(c, v); }
    bool pumpCancel() override {
        bool pressed = inner_->pumpCancel();
        bool interrupted = TakeInterrupt();
        return pressed || interrupted || EndRequested();
    }

private:
    std::unique_ptr<ProgressScreen> inner_;
};

void PrintUsage() {
    std::printf(
        "Usage: wxr HWND [@]FONT [OPTIONS_HANDLE]\n"
        "       wxr HWND\n"
        "The Type 1 import filter, started by a host program (see wxr-host).\n"
        "  HWND            the host's window handle (decimal)\n"
        "  FONT            the font file (PFB or PFA); '@' ends the filter after the job\n"
        "  OPTIONS_HANDLE  handle of the host's 501-byte option block\n"
        "  wxr HWND        opens the file dialog\n"
        "  -h, --help      this text\n"
        "  --version       the version\n"
        "Any other first word that is no live window handle ends the filter quietly.\n"
        "Messages are in English when WXR_LANG=en, or when the first of LANGUAGE, LC_ALL,\n"
        "LC_MESSAGES, LANG that is set starts with \"en\"; else (or WXR_LANG=ru) as stored.\n");
}

// Replaces this program by its twin that can load the screen module, with the same
// arguments; returns only when that fails, and then the screen is not there.
void RunDisplayProgram(const char* name, const char* const* argv) {
    std::string dir = ProgramDirectory();
    if (dir.empty()) {
        screen::ScreenModuleUnavailable(std::string("the program's directory is unknown, so ") + name +
                                        " does not start");
        return;
    }
    std::string path = dir + "/" + name;
    ::execv(path.c_str(), const_cast<char* const*>(argv));
    screen::ScreenModuleUnavailable(path + ": " + std::strerror(errno));
}

enum class ProgramOption { None, Help, Version };

// --help (-h) and --version, read with getopt_long, answer when they are all the command
// line holds. Anything else, an unknown option included, is left to the host protocol's
// reading, under which a first token that is no live window ends the filter quietly.
ProgramOption ReadProgramOptions(int argc, const char* const* argv) {
    if (argc < 2 || argv[1][0] != '-' || argv[1][1] == '\0') return ProgramOption::None;
    static constexpr option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                          {"version", no_argument, nullptr, 'V'},
                                          {nullptr, 0, nullptr, 0}};
    ProgramOption found = ProgramOption::None;
    ::optind = 0;
    ::opterr = 0;
    // "+": the scan stops at the first word that is no option, as the protocol's first token.
    for (int c; (c = ::getopt_long(argc, const_cast<char* const*>(argv), "+h", kOptions, nullptr)) != -1;) {
        if (c == 'h') found = found == ProgramOption::None ? ProgramOption::Help : found;
        else if (c == 'V') found = found == ProgramOption::None ? ProgramOption::Version : found;
        else return ProgramOption::None;
    }
    return ::optind == argc ? found : ProgramOption::None;
}

}  // namespace

namespace {
constexpr std::size_t kJobStackBytes = std::size_t{64} << 20;
}  // namespace

int FilterMain(int argc, const char* const* argv, const char* displayProgram) {
    switch (ReadProgramOptions(argc, argv)) {
    case ProgramOption::Help:
        PrintUsage();
        return 0;
    case ProgramOption::Version:
        std::printf("wxr %s\n", kFilterVersion);
        return 0;
    case ProgramOption::None:
        break;
    }
    // The walks over a font's subroutine calls go as deep as its longest chain of calls
    // (up to 32,767 subroutines): room for that, whatever stack the filter was given.
    RaiseStackLimit(kJobStackBytes);
    // Before anything is made: the twin starts the run from its beginning.
    if (displayProgram != nullptr && screen::DisplayWanted()) RunDisplayProgram(displayProgram, argv);

    // A write to a closed pipe is an ordinary error; stop signals become requests.
    CatchStopSignals();

    // The profile's place, the built-in option defaults, no result yet.
    Profile profile(Profile::DefaultPath(ProgramDirectory()));
    ImportOptions options = ImportOptions::Defaults();
    // The host library's start-up call (no effect).
    std::uint8_t scratch[256] = {};
    BHEX(scratch, 1);

    // An empty line, a bad first token or no such window end quietly.
    CommandLine cl = ParseCommandLine(JoinArguments(argc, argv));
    if (cl.kind == CommandLine::Kind::Quiet) return 0;
    std::string why;
    if (RuntimeDirectory(&why).empty()) {
        std::fprintf(stderr, "wxr: %s\n", why.c_str());
        return 1;
    }
    pid_t hostPid = 0;
    int hostConnection = -1;  // a job's WM_FILTER_STARTED goes over the connection of this look
    Hwnd host = HostWindowOf(cl, &hostPid, cl.kind == CommandLine::Kind::Job ? &hostConnection : nullptr);
    if (host == 0) return 0;
    KeepHeldList();  // so that the host can clean up after a filter that was killed

    // The font header for the whole run (the keyword table is static data).
    auto header = std::make_unique<FontHeader>();
    auto job = std::make_unique<ImportJob>();
    auto progress = std::make_unique<SignalCancelScreen>(MakeProgressScreen());
    auto messages = MakeMessageScreen();
    job->setup.options = &options;
    job->setup.header = header.get();
    job->setup.profile = &profile;
    job->setup.progress = progress.get();
    job->setup.messages = messages.get();
    job->setup.language = ChooseLanguage(std::getenv);
    job->outcome.setResultPath("");

    // FilterMainWindow.
    HostLink link(*job, host, hostPid, hostConnection);
    if (!link.open()) {
        std::fprintf(stderr, "wxr: cannot create the filter's window in the runtime directory\n");
        return 1;
    }
    link.reportTo(OpenJobReport());

    // The command line.
    std::string lastDirectory;  // where the file dialog starts
    {
        Profile::Snapshot once(&profile);  // one read of the file for both
        lastDirectory = ReadLastDirectory(profile);
        ReadPreferences(options, profile);
    }
    if (cl.kind == CommandLine::Kind::Job)
        link.runCommandLineJob(cl);
    else
        link.runFileDialogPath(lastDirectory);

    // The message loop, until WM_FILTER_QUIT or the host is gone.
    link.messageLoop();
    return 0;
}

}  // namespace wxr
