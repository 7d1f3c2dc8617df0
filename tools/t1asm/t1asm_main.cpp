// wxr-t1asm: assembles a Type 1 font from its source text (format in tools/t1asm/t1asm.h).
#include <getopt.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "model/version.h"
#include "tools/t1asm/t1asm.h"

namespace {

// The stream is a parameter, and main passes std::cout for --help; wrong command lines go through
// BadUsage, which writes to std::cerr.
void Usage(std::ostream& os) {
    os << "Usage: wxr-t1asm [--pfb | --pfa | --pfa-binary] [--split-binary N] [--split-text]\n"
          "                 [--hex-line N] [--header TEXT] [-q] [-o OUT] SOURCE\n"
          "       wxr-t1asm --disasm [-q] [-o OUT] FONT\n"
          "Assembles a Type 1 font program from its source text, or disassembles one.\n"
          "  --pfb             PFB segments (default)\n"
          "  --pfa             PFA with the encrypted part in hexadecimal\n"
          "  --pfa-binary      PFA with the encrypted part as raw bytes\n"
          "  --split-binary N  PFB: binary segments of at most N bytes\n"
          "  --split-text      PFB: the cleartext in two text segments\n"
          "  --hex-line N      PFA: hexadecimal digits per line (0: one line)\n"
          "  --header TEXT     the first cleartext line, e.g. \"%!FontType1-1.0: Name 001.000\"\n"
          "  --disasm          FONT (PFB or PFA) back to source text\n"
          "  -o, --output OUT  output file, or a directory (one that exists, or OUT ending in '/')\n"
          "                    that gets NAME.pfb, NAME.pfa or NAME.t1asm (default: standard output)\n"
          "  -q, --quiet       no messages but errors (it prints none else)\n"
          "  -h, --help        this text\n"
          "  --version         the version\n"
          "SOURCE or FONT '-' is standard input. The source format is described in tools/t1asm/t1asm.h.\n";
}

// Gives back exit status 2 so that main can return the call directly; failures to read, assemble
// or write give 1 instead.
int BadUsage(const std::string& why) {
    std::cerr << "wxr-t1asm: " << why << "\nTry 'wxr-t1asm --help'.\n";
    return 2;
}

// Reads the whole of s as a decimal number. On false, v keeps its old value.
bool ToSize(const char* s, std::size_t& v) {
    char* end = nullptr;
    unsigned long long x = std::strtoull(s, &end, 10);
    // "end == s" catches text without digits, "*end != 0" a tail as in "12k", and the '-' test a
    // value such as "-5", which strtoull would accept and wrap to a huge unsigned number.
    if (end == s || *end != 0 || *s == '-') return false;
    v = static_cast<std::size_t>(x);
    return true;
}

// OUT as given, or DIR/NAME.EXT when OUT names a directory.
std::string OutputPath(const std::string& out, const std::string& in, const char* ext) {
    struct stat st {};
    // out must not be empty, since back() is called on it; main calls this only after its empty
    // check. A trailing '/' counts as a directory without asking the file system.
    const bool dir = out.back() == '/' || (::stat(out.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    if (!dir) return out;
    // Only the part after the last '/' is kept: "fonts/Foo.txt" gives "Foo.txt".
    std::string name = in == "-" ? std::string("stdin") : in.substr(in.rfind('/') == std::string::npos ? 0 : in.rfind('/') + 1);
    // Only the last extension goes, so "Foo.Bar.txt" becomes "Foo.Bar"; a name whose only dot is
    // its first character stays whole.
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return (out.back() == '/' ? out : out + "/") + name + ext;
}

// Numbering starts above every character value, so a long option's code cannot collide with 'o',
// 'q', 'h' or the ':' and '?' that getopt_long returns itself.
enum { kPfb = 256, kPfa, kPfaBinary, kSplitBinary, kSplitText, kHexLine, kHeader, kDisasm, kVersion };

}  // namespace

int main(int argc, char** argv) {
    static constexpr option kOptions[] = {
        {"pfb", no_argument, nullptr, kPfb},
        {"pfa", no_argument, nullptr, kPfa},
        {"pfa-binary", no_argument, nullptr, kPfaBinary},
        {"split-binary", required_argument, nullptr, kSplitBinary},
        {"split-text", no_argument, nullptr, kSplitText},
        {"hex-line", required_argument, nullptr, kHexLine},
        {"header", required_argument, nullptr, kHeader},
        {"disasm", no_argument, nullptr, kDisasm},
        {"output", required_argument, nullptr, 'o'},
        {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    wxr::t1asm::Options options;
    std::string out;
    bool disasm = false;
    ::opterr = 0;
    // The leading ':' in the short option string makes a missing value come back as ':' instead of
    // '?', which lets the two cases below report differently.
    for (int c; (c = ::getopt_long(argc, argv, ":o:qh", kOptions, nullptr)) != -1;) {
        std::size_t n = 0;
        switch (c) {
        case kPfb: options.form = wxr::t1asm::Form::Pfb; break;
        case kPfa: options.form = wxr::t1asm::Form::PfaHex; break;
        case kPfaBinary: options.form = wxr::t1asm::Form::PfaBinary; break;
        case kSplitText: options.splitCleartext = true; break;
        case kDisasm: disasm = true; break;
        case kSplitBinary:
        case kHexLine:
            if (!ToSize(::optarg, n)) return BadUsage(std::string(argv[::optind - 1]) + " takes a whole number");
            (c == kHexLine ? options.hexLineLength : options.binarySegmentSize) = n;
            break;
        case kHeader: options.header = ::optarg; break;
        case 'o': out = ::optarg; break;
        // Accepted without effect, because there are no messages besides errors to silence.
        case 'q': break;
        case 'h': Usage(std::cout); return 0;
        case kVersion: std::cout << "wxr-t1asm " << wxr::kWxrVersion << "\n"; return 0;
        case ':': return BadUsage(std::string(argv[::optind - 1]) + " needs a value");
        default:
            // optopt holds the letter of an unknown short option and is 0 for an unknown long one,
            // which is then quoted from argv.
            return BadUsage("unknown option: " + (::optopt != 0 ? std::string("-") + static_cast<char>(::optopt)
                                                               : std::string(argv[::optind - 1])));
        }
    }
    // A lone "-" is an operand to getopt_long, not an option, so it passes these checks as SOURCE.
    if (::optind >= argc) return BadUsage("no SOURCE");
    if (argc - ::optind > 1) return BadUsage("one SOURCE only");
    const std::string in = argv[::optind];

    std::stringstream buf;
    if (in == "-") {
        buf << std::cin.rdbuf();
    } else {
        // Binary mode matters for --disasm, whose PFB input must arrive byte for byte.
        std::ifstream f(in, std::ios::binary);
        if (!f) { std::cerr << "wxr-t1asm: cannot read " << in << "\n"; return 1; }
        buf << f.rdbuf();
    }
    wxr::t1asm::Output o;
    // Both directions fill the same Output, so the error report and the writing below serve either
    // one. The form and split options have no part in disassembly.
    if (disasm) {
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
        return std::cout ? 0 : 1;
    }
    // Used only when OUT is a directory; a plain file name is kept whatever its extension. Both
    // PFA forms share ".pfa".
    const char* ext = disasm ? ".t1asm" : options.form == wxr::t1asm::Form::Pfb ? ".pfb" : ".pfa";
    // The result is ignored: the directory may exist already, and a real failure shows when the
    // temporary file cannot be opened. Only the last path level is created.
    if (out.back() == '/') ::mkdir(out.c_str(), 0777);
    out = OutputPath(out, in, ext);
    // Writing beside the target and renaming afterwards keeps an existing output intact when the
    // write fails, and keeps the rename within one directory.
    std::string tmp = out + ".tmp";
    {
        // The inner block closes the file before it is renamed. A failed open leaves the stream in
        // a failed state, so the one test after the write covers that too.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(o.bytes.data(), static_cast<std::streamsize>(o.bytes.size()));
        if (!f) { std::cerr << "wxr-t1asm: cannot write " << out << "\n"; std::remove(tmp.c_str()); return 1; }
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::cerr << "wxr-t1asm: cannot write " << out << "\n";
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
