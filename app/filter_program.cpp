// Start-up of the filter, in the order the host relies on: defaults, the command
// line's checks (ending quietly when they fail), the main window, the job, the loop.
#include "app/filter_program.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/host_link.h"
#include "app/import_options.h"
#include "app/job.h"
#include "app/preferences.h"
#include "hostlib/bhex.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/runtime_dir.h"
#include "ui/screens.h"

namespace wxr {

namespace {

void PrintUsage() {
    std::printf(
        "Usage: wxr HWND [@]FONT [OPTIONS_HANDLE]\n"
        "       wxr HWND\n"
        "The Type 1 import filter, started by a host program (see wxr-host).\n"
        "  HWND            the host's window handle (decimal)\n"
        "  FONT            the font file (PFB or PFA); '@' ends the filter after the job\n"
        "  OPTIONS_HANDLE  handle of the host's 501-byte option block\n"
        "  wxr HWND        opens the file dialog\n"
        "  --help, --version\n");
}

}  // namespace

int FilterMain(int argc, const char* const* argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        PrintUsage();
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("wxr %s\n", kFilterVersion);
        return 0;
    }

    // 1, 2: the profile's place, the built-in option defaults, no result yet.
    Profile profile(Profile::DefaultPath(ProgramDirectory()));
    ImportOptions options = ImportOptions::Defaults();
    // 3: the host library's start-up call (no effect).
    std::uint8_t scratch[256] = {};
    BHEX(scratch, 1);

    // 5, 6: an empty line, a bad first token or no such window end quietly.
    CommandLine cl = ParseCommandLine(JoinArguments(argc, argv));
    if (cl.kind == CommandLine::Kind::Quiet) return 0;
    std::string why;
    if (RuntimeDirectory(&why).empty()) {
        std::fprintf(stderr, "wxr: %s\n", why.c_str());
        return 1;
    }
    Hwnd host = HostWindowOf(cl);
    if (host == 0) return 0;

    // 7: the font header for the whole run (the keyword table is static data).
    auto header = std::make_unique<FontHeader>();
    auto job = std::make_unique<ImportJob>();
    auto progress = MakeProgressScreen();
    auto messages = MakeMessageScreen();
    job->options = &options;
    job->header = header.get();
    job->profile = &profile;
    job->progress = progress.get();
    job->messages = messages.get();
    job->setResultPath("");

    // 8: FilterMainWindow.
    HostLink link(*job, host);
    if (!link.open()) {
        std::fprintf(stderr, "wxr: cannot create the filter's window in the runtime directory\n");
        return 1;
    }

    // 9: the command line.
    std::string lastDirectory = ReadLastDirectory(profile);  // where the file dialog starts
    ReadPreferences(options, profile);
    if (cl.kind == CommandLine::Kind::Job)
        link.runCommandLineJob(cl);
    else
        link.runFileDialogPath(lastDirectory);

    // 10: the message loop, until WM_FILTER_QUIT or the host is gone.
    link.messageLoop();
    return 0;
}

}  // namespace wxr
