// wxr-pfmgen: makes a PFM file (dfType 0x81, with pair and track kerning) from an
// AFM-like text.  Usage: wxr-pfmgen [--family roman|swiss|modern|script|decorative]
// [--symbol] -o OUT.pfm IN.afm
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/pfmgen/pfm_builder.h"

namespace {

// Command-line front end that turns one AFM-like text file into one PFM file. It reads the options
// first, then the whole input, passes the text through ParseAfmText into a PfmSource, and writes
// what BuildPfm returns. Bad arguments end with exit code 2, and input, parse or output failures
// with 1.
int Usage() {
    std::cerr << "usage: wxr-pfmgen [--family roman|swiss|modern|script|decorative] [--symbol] "
                 "-o OUT.pfm IN.afm\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string in, out;
    int family = 0x10;
    bool symbol = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An -o or --family that comes last has no value, so it drops through to the test for a
        // leading '-' and ends in the usage text.
        if (a == "-o" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--symbol") {
            symbol = true;
        } else if (a == "--family" && i + 1 < argc) {
            const std::string f = argv[++i];
            if (f == "roman") family = 0x10;
            else if (f == "swiss") family = 0x20;
            else if (f == "modern") family = 0x30;
            else if (f == "script") family = 0x40;
            else if (f == "decorative") family = 0x50;
            else return Usage();
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else if (in.empty()) {
            in = a;
        } else {
            return Usage();
        }
    }
    if (in.empty() || out.empty()) return Usage();

    std::ifstream f(in, std::ios::binary);
    if (!f) {
        std::cerr << "wxr-pfmgen: cannot read " << in << "\n";
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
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
    // The output is opened only after parsing and building are done, so a malformed input does not
    // truncate an existing file.
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!o) {
        std::cerr << "wxr-pfmgen: cannot write " << out << "\n";
        return 1;
    }
    return 0;
}
