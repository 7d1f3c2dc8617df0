// wxr-t1asm: assembles a Type 1 font from its source text (format in tools/t1asm/t1asm.h).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/t1asm/t1asm.h"

namespace {

// Command-line front end that reads a whole input into memory, assembles or disassembles it, and
// writes the result to standard output or a file. Both directions fill the same Output, so error
// reporting and writing are shared. The exit status is 0 on success, 1 when reading, converting or
// writing fails, and 2 for bad arguments. The form and layout options reach only the assembler;
// with --disasm they are accepted but have no effect.
void Usage(std::ostream& os) {
    os << "usage: wxr-t1asm [--pfb | --pfa | --pfa-binary] [--split-binary N] [--split-text]\n"
          "                 [--hex-line N] [--header TEXT] [-o OUT] SOURCE\n"
          "       wxr-t1asm --disasm [-o OUT] FONT\n"
          "  --pfb            PFB segments (default)\n"
          "  --pfa            PFA with the encrypted part in hexadecimal\n"
          "  --pfa-binary     PFA with the encrypted part as raw bytes\n"
          "  --split-binary N PFB: binary segments of at most N bytes\n"
          "  --split-text     PFB: the cleartext in two text segments\n"
          "  --hex-line N     PFA: hexadecimal digits per line (0: one line)\n"
          "  --header TEXT    the first cleartext line, e.g. \"%!FontType1-1.0: Name 001.000\"\n"
          "  --disasm         FONT (PFB or PFA) back to source text\n"
          "  -o OUT           output file (default: standard output)\n"
          "The source format is described in tools/t1asm/t1asm.h.\n";
}

bool ToSize(const char* s, std::size_t& v) {
    char* end = nullptr;
    unsigned long long x = std::strtoull(s, &end, 10);
    // The whole argument must be a decimal number: "64" passes, while "" and "64k" fail and leave
    // v as it was.
    if (end == s || *end != 0) return false;
    v = static_cast<std::size_t>(x);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    wxr::t1asm::Options options;
    std::string out, in;
    bool disasm = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the value, so the loop does not take it for an option or the source name;
        // at the end of the arguments it gives nullptr and i stays put.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--pfb") options.form = wxr::t1asm::Form::Pfb;
        else if (a == "--pfa") options.form = wxr::t1asm::Form::PfaHex;
        else if (a == "--pfa-binary") options.form = wxr::t1asm::Form::PfaBinary;
        else if (a == "--split-text") options.splitCleartext = true;
        else if (a == "--disasm") disasm = true;
        else if (a == "--split-binary" || a == "--hex-line") {
            const char* v = next();
            std::size_t n = 0;
            // The null test has to come first, as ToSize hands its argument straight to strtoull.
            if (!v || !ToSize(v, n)) { Usage(std::cerr); return 2; }
            (a == "--hex-line" ? options.hexLineLength : options.binarySegmentSize) = n;
        } else if (a == "--header") {
            const char* v = next();
            if (!v) { Usage(std::cerr); return 2; }
            options.header = v;
        } else if (a == "-o") {
            const char* v = next();
            if (!v) { Usage(std::cerr); return 2; }
            out = v;
        } else if (a == "-h" || a == "--help") {
            Usage(std::cout);
            return 0;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            std::cerr << "wxr-t1asm: unknown option " << a << "\n";
            Usage(std::cerr);
            return 2;
        } else if (in.empty()) {
            in = a;
        } else {
            Usage(std::cerr);
            return 2;
        }
    }
    // Checked only after the loop, since options may also follow the source name.
    if (in.empty()) { Usage(std::cerr); return 2; }

    std::stringstream buf;
    // A lone "-" gets past the unknown-option test above and stands for standard input.
    if (in == "-") {
        buf << std::cin.rdbuf();
    } else {
        // Binary mode, because a PFB or a binary PFA holds raw bytes that must arrive unchanged.
        std::ifstream f(in, std::ios::binary);
        if (!f) { std::cerr << "wxr-t1asm: cannot read " << in << "\n"; return 1; }
        buf << f.rdbuf();
    }
    wxr::t1asm::Output o;
    if (disasm) {
        // The source text goes into bytes, the field that holds the font when assembling, so the
        // code below need not know the direction.
        o.ok = wxr::t1asm::Disassemble(buf.str(), o.bytes, o.error);
    } else {
        o = wxr::t1asm::AssembleFont(buf.str(), options);
    }
    if (!o.ok) {
        std::cerr << "wxr-t1asm: " << in << ": " << o.error << "\n";
        return 1;
    }
    if (out.empty()) {
        std::cout.write(o.bytes.data(), static_cast<std::streamsize>(o.bytes.size()));
        // A failed write to standard output shows in the stream state and becomes status 1.
        return std::cout ? 0 : 1;
    }
    // The result is written under a temporary name beside the target, which keeps the rename
    // within one directory and an existing target untouched until then.
    std::string tmp = out + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(o.bytes.data(), static_cast<std::streamsize>(o.bytes.size()));
        if (!f) { std::cerr << "wxr-t1asm: cannot write " << out << "\n"; std::remove(tmp.c_str()); return 1; }
    }
    // The stream's block has ended, so the file is closed before it gets its final name; if the
    // rename fails, the temporary file is removed.
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::cerr << "wxr-t1asm: cannot write " << out << "\n";
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
