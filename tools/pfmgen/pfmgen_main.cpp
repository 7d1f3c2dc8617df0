// wxr-pfmgen: makes a PFM file (dfType 0x81, with pair and track kerning) from an
// AFM-like text.
#include <getopt.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "model/version.h"
#include "tools/pfmgen/pfm_builder.h"

namespace {

// Turns one AFM-like text file into one PFM file. main reads the options, works out the output
// path, loads the whole input, has ParseAfmText fill a PfmSource and writes the bytes BuildPfm
// makes from it. The exit status is 2 for a wrong command line, by way of BadUsage, and 1 when
// reading, parsing or writing fails.
void Usage(std::ostream& os) {
    os << "Usage: wxr-pfmgen [--family roman|swiss|modern|script|decorative] [--symbol] [-q] -o OUT IN.afm\n"
          "Makes a PFM file (with pair and track kerning) from an AFM file.\n"
          "  --family KIND     the family class: roman (default), swiss, modern, script, decorative\n"
          "  --symbol          a symbol font's character set\n"
          "  -o, --output OUT  the PFM file, or a directory (one that exists, or OUT ending in '/')\n"
          "                    that gets NAME.pfm\n"
          "  -q, --quiet       no messages but errors (it prints none else)\n"
          "  -h, --help        this text\n"
          "  --version         the version\n";
}

int BadUsage(const std::string& why) {
    std::cerr << "wxr-pfmgen: " << why << "\nTry 'wxr-pfmgen --help'.\n";
    return 2;
}

// Options without a short letter start at 256, above any character value, so they can't be
// mistaken for one in the switch.
enum { kFamily = 256, kSymbol, kVersion };

}  // namespace

int main(int argc, char** argv) {
    static constexpr option kOptions[] = {
        {"family", required_argument, nullptr, kFamily},
        {"symbol", no_argument, nullptr, kSymbol},
        {"output", required_argument, nullptr, 'o'},
        {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    std::string out;
    int family = 0x10;
    bool symbol = false;
    ::opterr = 0;
    // The leading ':' makes a missing value come back as ':' instead of '?', which gives it a
    // message of its own.
    for (int c; (c = ::getopt_long(argc, argv, ":o:qh", kOptions, nullptr)) != -1;) {
        switch (c) {
        case 'o': out = ::optarg; break;
        case kSymbol: symbol = true; break;
        case kFamily: {
            const std::string f = ::optarg;
            if (f == "roman") family = 0x10;
            else if (f == "swiss") family = 0x20;
            else if (f == "modern") family = 0x30;
            else if (f == "script") family = 0x40;
            else if (f == "decorative") family = 0x50;
            else return BadUsage("--family takes roman, swiss, modern, script or decorative, not " + f);
            break;
        }
        case 'q': break;
        case 'h': Usage(std::cout); return 0;
        case kVersion: std::cout << "wxr-pfmgen " << wxr::kWxrVersion << "\n"; return 0;
        case ':': return BadUsage(std::string(argv[::optind - 1]) + " needs a value");
        default:
            // optopt holds an unknown short letter. For an unknown long option it is 0, and the
            // word just passed in argv is named instead.
            return BadUsage("unknown option: " + (::optopt != 0 ? std::string("-") + static_cast<char>(::optopt)
                                                               : std::string(argv[::optind - 1])));
        }
    }
    if (::optind >= argc) return BadUsage("no IN.afm");
    if (argc - ::optind > 1) return BadUsage("one IN.afm only");
    if (out.empty()) return BadUsage("no -o OUT");
    const std::string in = argv[::optind];
    struct stat st {};
    // out is known not to be empty here, so back() is valid. With "-o build/" and
    // "fonts/Sample.afm" the result is "build/Sample.pfm".
    if (out.back() == '/' || (::stat(out.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
        // The result is not checked: the directory may exist already, and if it can't be made,
        // opening the file below fails.
        if (out.back() == '/') ::mkdir(out.c_str(), 0777);
        std::string name = in.substr(in.rfind('/') == std::string::npos ? 0 : in.rfind('/') + 1);
        // A dot in first place is kept, so a name such as ".afm" does not shrink to nothing.
        if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
        out = (out.back() == '/' ? out : out + "/") + name + ".pfm";
    }

    std::ifstream f(in, std::ios::binary);
    if (!f) {
        std::cerr << "wxr-pfmgen: cannot read " << in << "\n";
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    wxr::pfmgen::PfmSource src;
    src.family = family;
    src.symbol = symbol;
    std::string reason;
    if (!wxr::pfmgen::ParseAfmText(text, src, reason)) {
        std::cerr << "wxr-pfmgen: " << in << ": " << reason << "\n";
        return 1;
    }
    const auto bytes = wxr::pfmgen::BuildPfm(src);
    // Opened only after parsing has succeeded, so a malformed input leaves an existing output file
    // as it was.
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open ends up here too, since writing to a failed stream leaves it failed.
    if (!o) {
        std::cerr << "wxr-pfmgen: cannot write " << out << "\n";
        return 1;
    }
    return 0;
}
