// wxr-dump: shows an exchange file as a listing, as JSON, or as an SVG sheet of its glyphs.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/dump/exchange_file.h"
#include "tools/dump/listing.h"
#include "tools/dump/svg.h"

namespace {

// Loads one exchange file and shows it as a text listing, a JSON document or an SVG sheet. Loading
// answers two questions: without a valid header nothing is shown, while a file that is valid but
// incomplete is still shown as far as it was loaded and then ends with status 1. Bad arguments
// give status 2.
void Usage(std::ostream& os) {
    os << "usage: wxr-dump [--json | --svg OUT.svg] FILE\n"
          "  (no option)   one line per record: offset, tag, tag name, length, value\n"
          "  --json        the same as one JSON document\n"
          "  --svg OUT     every glyph drawn in a grid with its name\n";
}

}  // namespace

int main(int argc, char** argv) {
    bool json = false;
    std::string svg, path;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--json") {
            json = true;
        } else if (a == "--svg") {
            if (i + 1 >= argc) { Usage(std::cerr); return 2; }
            svg = argv[++i];
        } else if (a == "-h" || a == "--help") {
            Usage(std::cout);
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "wxr-dump: unknown option " << a << "\n";
            Usage(std::cerr);
            return 2;
        } else if (path.empty()) {
            path = a;
        } else {
            Usage(std::cerr);
            return 2;
        }
    }
    // --json and --svg each choose the output, so they exclude each other.
    if (path.empty() || (json && !svg.empty())) { Usage(std::cerr); return 2; }

    wxr::dump::ExchangeFile file;
    std::string error;
    // The result is kept rather than acted on at once, so that a damaged file can still be
    // inspected.
    bool complete = wxr::dump::LoadExchangeFile(path, file, error);
    if (!file.headerValid) {
        std::cerr << "wxr-dump: " << error << "\n";
        return 1;
    }
    if (!svg.empty()) {
        std::vector<std::string> warnings;
        auto glyphs = wxr::dump::CollectGlyphs(file, warnings);
        // Warnings go to standard error and do not change the exit status.
        for (const auto& w : warnings) std::cerr << "wxr-dump: " << w << "\n";
        std::ofstream out(svg, std::ios::binary | std::ios::trunc);
        out << wxr::dump::SvgSheet(glyphs);
        if (!out) {
            std::cerr << "wxr-dump: cannot write " << svg << "\n";
            return 1;
        }
    } else if (json) {
        std::cout << wxr::dump::JsonListing(file);
    } else {
        std::cout << wxr::dump::TextListing(file);
    }
    // Nothing since the load has written to error, so it still holds the load's message.
    if (!complete) {
        std::cerr << "wxr-dump: " << error << "\n";
        return 1;
    }
    return 0;
}
