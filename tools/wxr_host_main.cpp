// wxr-host: a stand-in for the host font editor. It owns a host window, allocates option
// blocks, starts `wxr` beside itself, serves the filter's messages (one line on stdout for
// each), moves the exchange files to their places and says on stderr what each font gave.
#include <csignal>
#include <cstdio>
#include <string>

#include "tools/host/command_line.h"
#include "tools/host/filter_process.h"
#include "tools/host/run.h"

int main(int argc, char** argv) {
    using namespace wxr::host;
    ::signal(SIGPIPE, SIG_IGN);
    CatchInterrupts();
    CatchChildEnd();
    Request rq;
    std::string why;
    switch (ParseCommandLine(argc, argv, rq, why)) {
    case Parsed::Help:
        PrintUsage(stdout);
        return 0;
    case Parsed::Version:
        PrintVersion(stdout);
        return 0;
    case Parsed::BadUsage:
        return BadUsage(why);
    case Parsed::Run:
        break;
    }
    return Run(rq);
}
