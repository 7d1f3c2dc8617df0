// wxr-dump: shows an exchange file as a listing, as JSON, as a short summary, or as an SVG
// sheet of its glyphs.
#include <getopt.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "model/version.h"
#include "tools/dump/exchange_file.h"
#include "tools/dump/listing.h"
#include "tools/dump/summary.h"
#include "tools/dump/svg.h"
#include "tools/ufo/ufo_writer.h"

namespace {

constexpr const char* kProgram = "wxr-dump";

void Usage(std::ostream& os) {
    os << "Usage: wxr-dump [--json | --info | --svg OUT.svg | --ufo OUT.ufo] [--] FILE\n"
          "  (no option)   one line per record: offset, tag, tag name, length, value\n"
          "  --json        the same as one JSON document\n"
          "  --info        a short summary: font name, glyphs, subroutines, composites,\n"
          "                kern pairs, hint maps\n"
          "  --svg OUT     every glyph drawn in a grid with its name (OUT '-': standard output)\n"
          "  --ufo OUT     the font as a UFO 3 directory (an existing UFO there is replaced,\n"
          "                any other directory refused; docs/ufo.md)\n"
          "  -h, --help    this text\n"
          "  --version     the version\n"
          "Exit status: 0 done, 1 FILE is not a whole exchange file or an output failed,\n"
          "2 bad usage. The records and the JSON layout: docs/exchange-format.md.\n";
}

int BadUsage(const std::string& message) {
    std::cerr << kProgram << ": " << message << "\n";
    Usage(std::cerr);
    return 2;
}

// What a run shows. Each view is one long option; one view a run.
enum class View { Listing, Json, Info, Svg, Ufo };

struct Request {
    View view = View::Listing;
    const char* viewOption = nullptr;  // the option that chose it, for messages
    std::string out;                   // the output file of a view that takes one ("-": stdout)
    std::string path;
};

enum OptionCode { kJson = 256, kInfo, kSvg, kUfo, kVersion };

const option kOptions[] = {
    {"json", no_argument, nullptr, kJson},
    {"info", no_argument, nullptr, kInfo},
    {"svg", required_argument, nullptr, kSvg},
    {"ufo", required_argument, nullptr, kUfo},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Writes text to the output of a view: standard output for "-", else the file. A file made
// here that cannot be written whole is removed again; nothing that was there before is
// removed (a directory, a device, a file of the user's).
bool WriteOutput(const std::string& out, const std::string& text) {
    if (out == "-") {
        std::cout << text << std::flush;
        if (std::cout) return true;
        std::cerr << kProgram << ": cannot write the standard output\n";
        return false;
    }
    struct stat st;
    const bool existed = ::lstat(out.c_str(), &st) == 0;
    std::ofstream f(out, std::ios::binary | std::ios::trunc);
    if (!f) {
        std::cerr << kProgram << ": cannot write " << out << "\n";
        return false;
    }
    f << text;
    f.close();
    if (!f) {
        if (!existed) std::remove(out.c_str());
        std::cerr << kProgram << ": cannot write " << out << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Request req;
    opterr = 0;  // the messages below name the option as it was given
    int index = 0;
    for (int c; (c = getopt_long(argc, argv, ":h", kOptions, &index)) != -1;) {
        View view = View::Listing;
        switch (c) {
            case 'h':
                Usage(std::cout);
                return 0;
            case kVersion:
                std::cout << kProgram << " " << wxr::kWxrVersion << "\n";
                return 0;
            case kJson: view = View::Json; break;
            case kInfo: view = View::Info; break;
            case kSvg: view = View::Svg; req.out = optarg; break;
            case kUfo: view = View::Ufo; req.out = optarg; break;
            case ':':
                return BadUsage(std::string(argv[optind - 1]) + " needs a value");
            default:
                return BadUsage("unknown option " +
                                (optopt > 0 && optopt < 256 ? std::string("-") + static_cast<char>(optopt)
                                                            : std::string(argv[optind - 1])));
        }
        const char* name = kOptions[index].name;
        if (req.viewOption && req.view != view)
            return BadUsage(std::string("--") + req.viewOption + " and --" + name + " cannot be combined");
        req.view = view;
        req.viewOption = name;
    }
    if (optind >= argc) return BadUsage("no exchange file given");
    if (optind + 1 < argc) return BadUsage("one exchange file at a time");
    req.path = argv[optind];

    std::string error;
    if (req.view == View::Ufo) {
        std::vector<std::string> warnings;
        const bool ok = wxr::ufo::WriteUfo(req.path, req.out, error, &warnings);
        for (const auto& w : warnings) std::cerr << kProgram << ": " << w << "\n";
        if (!ok) std::cerr << kProgram << ": " << error << "\n";
        return ok ? 0 : 1;
    }
    wxr::dump::ExchangeFile file;
    const bool complete = wxr::dump::LoadExchangeFile(req.path, file, error);
    if (!file.headerValid) {
        std::cerr << kProgram << ": " << error << "\n";
        return 1;
    }
    bool written = true;
    switch (req.view) {
        case View::Listing: written = WriteOutput("-", wxr::dump::TextListing(file)); break;
        case View::Json: written = WriteOutput("-", wxr::dump::JsonListing(file)); break;
        case View::Info:
            written = WriteOutput("-", wxr::dump::SummaryText(req.path, file, wxr::dump::Summarize(file)));
            break;
        case View::Svg: {
            std::vector<std::string> warnings;
            auto glyphs = wxr::dump::CollectGlyphs(file, warnings);
            for (const auto& w : warnings) std::cerr << kProgram << ": " << w << "\n";
            written = WriteOutput(req.out, wxr::dump::SvgSheet(glyphs));
            break;
        }
        case View::Ufo: break;   // written above, from the file itself
    }
    if (!complete) std::cerr << kProgram << ": " << error << "\n";
    return written && complete ? 0 : 1;
}
