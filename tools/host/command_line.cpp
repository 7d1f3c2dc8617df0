/*
 * Turns the arguments of wxr-host into a Request, and holds the usage and version texts. The
 * parser first lets getopt_long scan the options into the request, then takes the command and its
 * fonts from the remaining operands, and last checks that options and command fit together. A
 * faulty option ends the scan at once, while help and version are answered before a command is
 * asked for. The parser prints nothing itself: it returns a Parsed value and, for bad usage, a
 * message in why.
 */
#include "tools/host/command_line.h"

#include <getopt.h>

#include "model/version.h"

namespace wxr::host {
namespace {

// Codes for the long options that have no letter. Starting at 256 keeps them clear of character
// values, so one switch can serve both kinds.
enum LongOnly { kOption = 256, kNoOptions, kBatch, kVersion, kUfo };

// An entry with a letter returns that letter, so --output and -o reach the same case. The entry of
// zeros ends the table for getopt_long and must stay last.
constexpr option kLongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"ufo", required_argument, nullptr, kUfo},
    {"option", required_argument, nullptr, kOption},
    {"no-options", no_argument, nullptr, kNoOptions},
    {"batch", no_argument, nullptr, kBatch},
    {"quiet", no_argument, nullptr, 'q'},
    {"recursive", no_argument, nullptr, 'r'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};
// The leading colon makes getopt return ':' for a missing value, apart from '?' for an unknown
// option; the colon after o says that it takes a value.
constexpr const char* kShortOptions = ":o:qrh";

}  // namespace

// The text is not derived from kLongOptions, so a new option has to be added in both places.
void PrintUsage(std::FILE* to) {
    std::fputs(
        "Usage: wxr-host import FONT [-o OUT] [--ufo OUT.ufo] [--option KEY=VALUE]... [--no-options] [--batch] [-q]\n"
        "       wxr-host session FONT|DIR... [-r] [-o DIR] [--ufo DIR] [--option KEY=VALUE]... [--no-options] [-q]\n"
        "       wxr-host pick [-o OUT] [-q]\n"
        "       wxr-host --help | --version\n"
        "A stand-in for the host font editor: starts the filter, prints one line on stdout for each\n"
        "message it sends (WM_FILTER_STARTED, WM_FILTER_RESULT) and one line per font on stderr.\n"
        "\n"
        "  -o, --output OUT      where the result goes; a directory (one that exists, or OUT ending\n"
        "                        in '/') gets NAME.zez after the font; never the font or its\n"
        "                        companion files\n"
        "  --ufo OUT             also writes the result as a UFO 3 directory (docs/ufo.md); a\n"
        "                        session writes DIR/NAME.ufo per font; an existing UFO is\n"
        "                        replaced, any other directory refused\n"
        "  --option KEY=VALUE    changes one option of the block (also --option=KEY=VALUE)\n"
        "  --no-options          sends no option block: the filter reads its preferences itself\n"
        "  --batch               import: the filter ends after the job (\"@\" before the path)\n"
        "  -r, --recursive       session: a directory's subdirectories too\n"
        "  -q, --quiet           no protocol lines on stdout\n"
        "  -h, --help            this text\n"
        "  --version             the version\n"
        "\n"
        "Keys (the names of gxw.ini's [Type1Import] section):\n"
        "  PasteSubrs, PasteComposites, Connections, SkipEmptyChars, Trace   yes or no\n"
        "  HintReplace   read, ignore, paste or drop\n"
        "  Kerning       afm, pfm or none\n"
        "  AFMPath, PFMPath, INFPath   directory lists separated by ';' (160 bytes each)\n"
        "  MaxGlyphs     glyph slots, 640 to 32767; unless given here or in gxw.ini, wxr-host\n"
        "                sends as many as the font needs\n"
        "The block starts from the preferences the filter would read: $WXR_PROFILE, else gxw.ini\n"
        "beside the filter program, else ~/.config/wxr/gxw.ini.\n"
        "\n"
        "A session imports each FONT, and the Type 1 fonts (.pfb, .pfa, .t1) of each DIR in name\n"
        "order, through one filter; with -o DIR each result is DIR/NAME.wxr, a name taken by an\n"
        "earlier font of the session becomes NAME-2.wxr, NAME-3.wxr, ...\n"
        "The filter is $WXR_FILTER, else wxr beside wxr-host; a job that gets no answer within\n"
        "$WXR_HOST_JOB_LIMIT seconds (default 300) ends the filter.\n"
        "\n"
        "Exit status: 0 every font gave its whole result; 1 a font gave none (or it could not be\n"
        "moved to its place); 2 bad usage; 3 partial result: glyphs were left out because\n"
        "MaxGlyphs held fewer slots than the font needs; 130 a second Ctrl-C.\n",
        to);
}

void PrintVersion(std::FILE* to) { std::fprintf(to, "wxr-host %s\n", kWxrVersion); }

// The last line returns Run only if why is empty, and nothing here clears it, so it has to come in
// empty.
Parsed ParseCommandLine(int argc, char* const* argv, Request& rq, std::string& why) {
    rq = Request{};
    ::optind = 0;   // a fresh scan, also when called again
    ::opterr = 0;
    int c = 0;
    int longIndex = 0;
    // Only noted during the scan, so a bad option after --help still gives BadUsage. With both
    // set, help wins.
    bool help = false, version = false;
    std::vector<std::string> operands;
    // GNU getopt permutes: options may come before, between or after the operands; "--"
    // ends them.
    while ((c = ::getopt_long(argc, argv, kShortOptions, kLongOptions, &longIndex)) != -1) {
        switch (c) {
        case 'o': rq.out = ::optarg; break;
        case kUfo: rq.ufo = ::optarg; break;
        // These pile up in the order given, and their KEY=VALUE form is not checked here; a
        // repeated -o or --ufo replaces the earlier value.
        case kOption: rq.optionTexts.emplace_back(::optarg); break;
        case kNoOptions: rq.noOptions = true; break;
        case kBatch: rq.batch = true; break;
        case 'q': rq.quiet = true; break;
        case 'r': rq.recursive = true; break;
        case 'h': help = true; break;
        case kVersion: version = true; break;
        case ':':
            // The scan has already moved past the option, so it stands just before optind: a
            // closing -o gives "-o needs a value".
            why = std::string(argv[::optind - 1]) + " needs a value";
            return Parsed::BadUsage;
        default: {
            // For an unknown letter optopt holds it, which picks the x out of a bundle such as
            // -qx. For an unknown long option it is 0, and the argument is shown as typed.
            const std::string shown = ::optopt != 0 ? std::string("-") + static_cast<char>(::optopt)
                                                    : std::string(argv[::optind - 1]);
            why = "unknown option: " + shown;
            return Parsed::BadUsage;
        }
        }
    }
    if (help) return Parsed::Help;
    if (version) return Parsed::Version;
    // The scan has moved the operands behind the options, so they start at optind in their given
    // order.
    for (int i = ::optind; i < argc; ++i) operands.emplace_back(argv[i]);
    if (operands.empty()) {
        why = "no command";
        return Parsed::BadUsage;
    }
    // The first operand is the command even when options precede it: "-q import A.pfb" gives the
    // command import and one font.
    rq.command = operands.front();
    rq.fonts.assign(operands.begin() + 1, operands.end());
    if (rq.command != "import" && rq.command != "session" && rq.command != "pick") {
        why = "unknown command: " + rq.command;
        return Parsed::BadUsage;
    }
    // The first broken rule sets the message and the rest are skipped: a session with --batch and
    // no font is told about the font. The fonts were copied without the command, so import needs a
    // size of exactly 1.
    if (rq.command == "pick" && (!rq.fonts.empty() || !rq.optionTexts.empty() || rq.noOptions || rq.batch))
        why = "pick takes only -o OUT and -q";
    else if (rq.command == "import" && rq.fonts.size() != 1)
        why = "import takes one FONT";
    else if (rq.command == "session" && rq.fonts.empty())
        why = "session takes one FONT or directory or more";
    else if (rq.batch && rq.command != "import")
        why = "--batch is for import only";
    else if (!rq.ufo.empty() && rq.command == "pick")
        why = "--ufo is for import and session";
    else if (rq.recursive && rq.command != "session")
        why = "-r is for session only";
    return why.empty() ? Parsed::Run : Parsed::BadUsage;
}

}  // namespace wxr::host
