// wxr-host's command line: the command, its fonts and options, read with getopt_long.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace wxr::host {

struct Request {
    std::string command;                   // import, session or pick
    std::vector<std::string> fonts;        // as given; a session's directories are listed later
    std::string out;                       // -o: a file, or a directory (exists, or ends in '/')
    std::string ufo;                       // --ufo: the import's UFO, or a session's directory of UFOs
    std::vector<std::string> optionTexts;  // each --option KEY=VALUE, in order
    bool noOptions = false;                // --no-options: no block, the filter's preferences apply
    bool batch = false;                    // --batch: "@" before the path
    bool quiet = false;                    // -q: no protocol lines on stdout
    bool recursive = false;                // -r: a session descends into subdirectories
};

enum class Parsed { Run, Help, Version, BadUsage };

// Reads argv (argv[0] the program) into rq; on BadUsage, why says what is wrong.
Parsed ParseCommandLine(int argc, char* const* argv, Request& rq, std::string& why);
void PrintUsage(std::FILE* to);
void PrintVersion(std::FILE* to);

}  // namespace wxr::host
