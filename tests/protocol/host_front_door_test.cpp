// wxr-host as people and scripts use it: the command line, the line per font on stderr,
// the exit statuses, the preferences behind its option block, sessions over directories,
// the places of the results, and a filter that is ending told from one that is stuck.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "exchange/tags.h"
#include "model/version.h"
#include "support/child_process.h"
#include "support/host_env.h"
#include "support/exchange_records.h"
#include "support/fonts.h"
#include "support/freetype_oracle.h"
#include "support/program_test.h"
#include "tools/host/command_line.h"

namespace wxr {
namespace {

using test::RunResult;
using test::kHost;

// The tests that use this font ask test::NeedFont first and skip when it is not installed. They
// need it for its size: its 855 glyphs are more than the 640 or 700 slots that the partial imports
// ask for, so some glyphs must be left out.
const std::string kNimbus = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

// The fixture runs the real host program in a directory of the test's own. Its helpers write below
// dir, and each helper that makes a font returns the full path to pass on the command line.
class FrontDoor : public test::ProgramTest {
protected:
    // The program's path goes in front as the first word, so callers give just the arguments. Both
    // lists are taken by value, so the insertion does not touch the caller's. The strings in more
    // are NAME=value settings handed to env for this one run.
    RunResult host(std::vector<std::string> args, std::vector<std::string> more = {}, int timeoutMs = 30000) const {
        args.insert(args.begin(), kHost);
        return test::Run(args, env(std::move(more)), timeoutMs);
    }
    // A copy of the sample font (with its AFM, PFM and INF) in the test's directory.
    std::string sampleCopy(const std::string& name = "WxrSample") const {
        // Cutting four characters takes off an extension such as .pfb, and the stem then serves
        // for all four files. All four must exist beside the sample, since copy_file throws on a
        // missing source. Overwriting allows a second call with the same name.
        const std::string from = test::SampleFontPath();
        const std::string stem = from.substr(0, from.size() - 4);
        for (const char* ext : {".pfb", ".afm", ".pfm", ".inf"})
            std::filesystem::copy_file(stem + ext, dir.file(name + ext), std::filesystem::copy_options::overwrite_existing);
        return dir.file(name + ".pfb");
    }
    // The sample font alone, without a companion file.
    std::string bareSample(const std::string& name) const {
        // The subdirectory keeps the font apart from companions that sampleCopy may put in dir
        // itself. Unlike the name given to sampleCopy, this one includes the extension, so a test
        // can choose one such as .PFB.
        std::filesystem::create_directories(dir.file("bare"));
        std::filesystem::copy_file(test::SampleFontPath(), dir.file("bare/" + name),
                                   std::filesystem::copy_options::overwrite_existing);
        return dir.file("bare/" + name);
    }
    // The temporary stream truncates the old file and closes at the end of the statement, so the
    // text is on disk before the next run of the host. An empty text therefore wipes the
    // preferences of an earlier case.
    void profile(const std::string& text) const { std::ofstream(dir.file("gxw.ini")) << text; }
};

// The lines of stderr that wxr-host itself printed.
std::vector<std::string> HostLines(const std::string& err) {
    // The prefix must stand at the very start of the line. Notes of the filter on the same stderr
    // drop out, and so would a line with terminal control codes in front, which is why the
    // terminal test searches the raw output instead.
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("wxr-host: ", 0) == 0) lines.push_back(l);
    return lines;
}

// Binary mode keeps the bytes as they are, so sizes and contents can be compared exactly. A file
// that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Counts the records in the exchange file itself, which gives the tests a second source to hold
// against the numbers the host prints.
long CountTag(const std::string& path, std::uint16_t tag) {
    return static_cast<long>(test::AllWithTag(test::LoadRecords(path).records, tag).size());
}

// The numbers of a success line: glyphs, kern pairs, glyphs left out.
struct Counts {
    // The value -1 means that the line was not a success line, so a failed font cannot be taken
    // for one with zero glyphs. Code that sums the counts has to clamp it first.
    long glyphs = -1, kernPairs = -1, leftOut = -1;
    std::string source;
};
// A line that ends in ": 9 glyphs, 12 kern pairs (WxrSample.pfm), 0 left out" gives 9, 12,
// WxrSample.pfm and 0. The kerning source is matched greedily up to the last "), N left out", so
// it may hold parentheses, commas and colons of its own.
Counts CountsOf(const std::string& line) {
    static const std::regex re(R"(: ([0-9]+) glyphs?, ([0-9]+) kern pairs? \((.*)\), ([0-9]+) left out)");
    std::smatch m;
    Counts c;
    // A search, not a full match: the font and result paths stand before the numbers, and more
    // text may follow them, such as the MaxGlyphs hint of a partial result.
    if (std::regex_search(line, m, re)) {
        c.glyphs = std::stol(m[1]);
        c.kernPairs = std::stol(m[2]);
        c.source = m[3];
        c.leftOut = std::stol(m[4]);
    }
    return c;
}

// ---- The command line -------------------------------------------------------------------

TEST(HostCommandLine, ConventionalFormsAreReadAsOneRequest) {
    using host::Parsed;
    // One command line and what the parser should make of it. The fields after parsed count in the
    // rows that expect Run; in the Help, Version and BadUsage rows they are fillers that the loop
    // never compares.
    struct Case {
        std::vector<std::string> args;
        Parsed parsed;
        std::string command;
        std::vector<std::string> fonts;
        std::string out;
        std::vector<std::string> options;
        bool quiet, recursive, noOptions, batch;
    };
    // The rows fix the grammar. A short option takes its value attached or as the next word, and
    // flags may be joined, so -qo out is quiet plus an output. An option text keeps its later
    // equals signs, and a bare -- makes -odd.pfb a font. Import takes exactly one font, session at
    // least one and pick none; -r is refused for import and --batch for session.
    const Case cases[] = {
        {{"import", "a.pfb"}, Parsed::Run, "import", {"a.pfb"}, "", {}, false, false, false, false},
        {{"import", "a.pfb", "-o", "x.zez"}, Parsed::Run, "import", {"a.pfb"}, "x.zez", {}, false, false, false, false},
        {{"import", "-ox.zez", "a.pfb"}, Parsed::Run, "import", {"a.pfb"}, "x.zez", {}, false, false, false, false},
        {{"import", "a.pfb", "--output=out/"}, Parsed::Run, "import", {"a.pfb"}, "out/", {}, false, false, false, false},
        {{"-q", "import", "a.pfb"}, Parsed::Run, "import", {"a.pfb"}, "", {}, true, false, false, false},
        {{"import", "a.pfb", "--option", "Kerning=afm", "--option=MaxGlyphs=900"}, Parsed::Run, "import", {"a.pfb"},
         "", {"Kerning=afm", "MaxGlyphs=900"}, false, false, false, false},
        {{"import", "a.pfb", "--option=AFMPath=/x;/y=z"}, Parsed::Run, "import", {"a.pfb"}, "", {"AFMPath=/x;/y=z"},
         false, false, false, false},
        {{"import", "--no-options", "--batch", "a.pfb"}, Parsed::Run, "import", {"a.pfb"}, "", {}, false, false, true,
         true},
        {{"import", "--", "-odd.pfb"}, Parsed::Run, "import", {"-odd.pfb"}, "", {}, false, false, false, false},
        {{"session", "-r", "fonts/", "b.pfb", "-qo", "out"}, Parsed::Run, "session", {"fonts/", "b.pfb"}, "out", {},
         true, true, false, false},
        {{"session", "--recursive", "--quiet", "d"}, Parsed::Run, "session", {"d"}, "", {}, true, true, false, false},
        {{"pick", "-o", "chosen.zez"}, Parsed::Run, "pick", {}, "chosen.zez", {}, false, false, false, false},
        {{"--help"}, Parsed::Help, "", {}, "", {}, false, false, false, false},
        {{"-h"}, Parsed::Help, "", {}, "", {}, false, false, false, false},
        {{"import", "a.pfb", "--help"}, Parsed::Help, "", {}, "", {}, false, false, false, false},
        {{"--version"}, Parsed::Version, "", {}, "", {}, false, false, false, false},
        {{"session", "x", "--version"}, Parsed::Version, "", {}, "", {}, false, false, false, false},
        {{}, Parsed::BadUsage, "", {}, "", {}, false, false, false, false},
        {{"bogus"}, Parsed::BadUsage, "", {}, "", {}, false, false, false, false},
        {{"import"}, Parsed::BadUsage, "", {}, "", {}, false, false, false, false},
        {{"import", "a", "b"}, Parsed::BadUsage, "", {}, "", {}, false, false, false, false},
        {{"import", "a", "-o"}, Parsed::BadUsage, "", {}, "", {}, false, false, false, false},
        {{"import", "a", "--option"}, Parsed::BadUsage, "", {}, "", {}, false, false, false, false},
        {{"import", "a", "--frobnicate"}, Parsed::BadUsage, "", {}, "", {}, false, false, false, false},
        {{"import", "a", "-x"}, Parsed::BadUsage, "", {}, "", {}, false, false, false, false},
        {{"import", "a", "-r"}, Parsed::BadUsage, "", {}, "", {}, false, false, false, false},
        {{"session"}, Parsed::BadUsage, "", {}, "", {}, false, false, false, false},
        {{"session", "a", "--batch"}, Parsed::BadUsage, "", {}, "", {}, false, false, false, false},
        {{"pick", "a"}, Parsed::BadUsage, "", {}, "", {}, false, false, false, false},
        {{"pick", "--option", "Trace=yes"}, Parsed::BadUsage, "", {}, "", {}, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The parser gets what main would get, so the program's name comes first and the arguments
        // under test start at index 1.
        std::vector<std::string> args = {"wxr-host"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const auto& a : c.args) shown += "[" + a + "]";
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must be complete by now and must not
        // grow until the parser has returned. The null that follows ends the array as in main and
        // is not part of the count, which is taken from args.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // A fresh request for each row, so no flag or font set by an earlier command line can make
        // a later one pass.
        host::Request rq;
        std::string why;
        const Parsed parsed = host::ParseCommandLine(static_cast<int>(args.size()), argv.data(), rq, why);
        ASSERT_EQ(parsed, c.parsed) << shown << ": " << why;
        // Refused usage must come with a reason to show the user. What the request holds after a
        // refusal is not looked at.
        if (parsed == Parsed::BadUsage) {
            EXPECT_FALSE(why.empty()) << shown;
            continue;
        }
        // Help and version requests end here: the rest of the command line has no meaning for
        // them, as in the row where --help follows a complete import.
        if (parsed != Parsed::Run) continue;
        EXPECT_EQ(rq.command, c.command) << shown;
        EXPECT_EQ(rq.fonts, c.fonts) << shown;
        EXPECT_EQ(rq.out, c.out) << shown;
        EXPECT_EQ(rq.optionTexts, c.options) << shown;
        EXPECT_EQ(rq.quiet, c.quiet) << shown;
        EXPECT_EQ(rq.recursive, c.recursive) << shown;
        EXPECT_EQ(rq.noOptions, c.noOptions) << shown;
        EXPECT_EQ(rq.batch, c.batch) << shown;
    }
}

TEST_F(FrontDoor, EveryProgramAnswersHelpAndVersionWithTheOneVersion) {
    struct Program {
        std::string path, name;
    };
    const Program programs[] = {
        {test::kWxr, "wxr"},
        {kHost, "wxr-host"},
        {std::string(WXR_BINARY_DIR) + "/wxr-t1asm", "wxr-t1asm"},
        {WXR_PFMGEN, "wxr-pfmgen"},
    };
    for (const Program& p : programs) {
        // Help that was asked for is a success: it goes to stdout and gives status 0. A usage
        // error, tested below, goes to stderr with status 2.
        for (const char* help : {"--help", "-h"}) {
            RunResult r = test::Run({p.path, help}, env());
            EXPECT_EQ(r.exit, 0) << p.name << " " << help << ": " << r.err;
            EXPECT_EQ(r.out.rfind("Usage: ", 0), 0u) << p.name << " " << help << ": " << r.out;
        }
        RunResult v = test::Run({p.path, "--version"}, env());
        EXPECT_EQ(v.exit, 0) << p.name;
        // The whole output is compared, so nothing but the name, the version and one line end may
        // be printed. Since each program is held to the same kWxrVersion, one with a version of
        // its own fails here.
        EXPECT_EQ(v.out, p.name + " " + kWxrVersion + "\n");
        if (p.name == "wxr") continue;   // the filter's other first words are the protocol's
        // An unknown option has to be named in the message, and stdout stays empty so that a
        // script reading it gets no stray text.
        RunResult bad = test::Run({p.path, "--frobnicate"}, env());
        EXPECT_EQ(bad.exit, 2) << p.name;
        EXPECT_EQ(bad.out, "") << p.name;
        EXPECT_NE(bad.err.find("--frobnicate"), std::string::npos) << p.name << ": " << bad.err;
    }
    // wxr-host's help names every option key, MaxGlyphs among them.
    RunResult help = host({"--help"});
    for (const char* key : {"PasteSubrs", "PasteComposites", "Connections", "SkipEmptyChars", "Trace", "HintReplace",
                            "Kerning", "AFMPath", "PFMPath", "INFPath", "MaxGlyphs", "-q", "-r", "--no-options",
                            "--batch", "--version", "Exit status"})
        EXPECT_NE(help.out.find(key), std::string::npos) << key;
    // The filter keeps its protocol: a first word that is no live window ends it quietly,
    // an option it does not know included.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-x"}, {"--help", "1"}, {"--", "1"}, {"-5", "font.pfb"}, {"--versions"}}) {
        // The rows with --help 1 and --versions mark the limits of the filter's own options:
        // --help counts when it is the sole argument, and a longer word that merely begins with
        // --version does not count. Both are then taken as the protocol's first word.
        std::vector<std::string> a = {test::kWxr};
        a.insert(a.end(), args.begin(), args.end());
        RunResult r = test::Run(a, env());
        EXPECT_EQ(r.exit, 0) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_EQ(r.err, "") << args[0];
    }
}

// ---- The line per font and the exit statuses --------------------------------------------

TEST_F(FrontDoor, EachFontGetsOneLineThatSaysWhatHappenedAndTheStatusSaysHowItEnded) {
    const std::string sample = sampleCopy();
    // The length of 8 is given for the PNG signature, and 64 filler bytes bring the file to 72.
    // The name still ends in .pfb, so the message must come from the content and not from the
    // extension.
    const std::string png = dir.write("picture.pfb", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, 'x'));
    const std::string empty = dir.write("empty.pfb", "");
    // The expected message quotes the first 16 characters of this text, which is why it breaks off
    // at "hello world, thi".
    const std::string text = dir.write("notes.pfb", "hello world, this is not a font at all\n");
    std::filesystem::create_directories(dir.file("folder.pfb"));
    struct Case {
        std::string what;
        std::vector<std::string> args;
        int exit;
        std::string line;   // the whole line wxr-host prints for the font
    };
    const std::string out = dir.file("out.zez");
    // An empty line means that there is no fixed text to compare: the successful import is checked
    // through its numbers, and bad usage has no line for a font at all. The other rows compare the
    // complete line, including the filter's code and message in brackets.
    const Case cases[] = {
        {"a result", {"import", sample, "-o", out}, 0, ""},
        {"a PNG file", {"import", png}, 1,
         "wxr-host: " + png + ": not a Type 1 font (the file starts with PNG data) [8426 \"Bad file - tag missing - 8001\"]"},
        {"text", {"import", text}, 1,
         "wxr-host: " + text +
             ": not a Type 1 font (the file starts with the text \"hello world, thi\") [8426 \"Bad file - tag missing - 8001\"]"},
        {"an empty file", {"import", empty}, 1, "wxr-host: " + empty + ": the file is empty [8426 \"Bad file - \"]"},
        {"a directory", {"import", dir.file("folder.pfb")}, 1,
         "wxr-host: " + dir.file("folder.pfb") + ": a directory, not a font file [8426 \"Не PFB файл.\"]"},
        {"no such file", {"import", dir.file("missing.pfb")}, 1,
         "wxr-host: " + dir.file("missing.pfb") + ": no such file [8000 \"File not found: " + dir.file("missing.pfb") +
             "\"]"},
        {"bad usage", {"import"}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = host(c.args);
        EXPECT_EQ(r.exit, c.exit) << r.err;
        // A usage error is found before any font is taken up, so there may be several lines of
        // explanation, but no protocol output.
        if (c.exit == 2) {
            EXPECT_TRUE(HostLines(r.err).size() >= 1u) << r.err;
            EXPECT_EQ(r.out, "");
            continue;
        }
        auto lines = HostLines(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        // A font that failed still gets its protocol answer on stdout, with 0 in the place where a
        // success gives the path of its result. A script that reads only stdout can therefore tell
        // the two apart.
        if (!c.line.empty()) {
            EXPECT_EQ(lines[0], c.line);
            EXPECT_NE(r.out.find("WM_FILTER_RESULT 0\n"), std::string::npos) << r.out;
            continue;
        }
        // The result's line names its final place and what it holds, counted in the file.
        const Counts n = CountsOf(lines[0]);
        EXPECT_EQ(lines[0].rfind("wxr-host: " + sample + " -> " + out + ": ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[0].find("ZEZ"), std::string::npos) << "the temporary name is no place: " << lines[0];
        // The numbers in the line must agree with the records in the file. Had the line not
        // matched the pattern, the count would be -1, which no file can give, so a changed wording
        // fails here too.
        EXPECT_EQ(n.glyphs, CountTag(out, tag::GlyphBegin)) << lines[0];
        EXPECT_EQ(n.kernPairs, CountTag(out, tag::KernPair)) << lines[0];
        EXPECT_GT(n.kernPairs, 0) << lines[0];
        EXPECT_EQ(n.source, "WxrSample.pfm") << "Kerning=pfm by default: " << lines[0];
        EXPECT_EQ(n.leftOut, 0);
    }
}

// As a user without the right to read the font: the permission is named, not a format.
TEST_F(FrontDoor, AFontThatCannotBeReadIsSaidToBeUnreadable) {
    const std::string font = bareSample("locked.pfb");
    // With no permission bits the file exists and can be found, but not opened. That separates
    // this case from the one with no such file.
    ASSERT_EQ(::chmod(font.c_str(), 0), 0);
    std::vector<std::string> args = {kHost, "import", font};
    if (::geteuid() == 0) {
        // Root reads every file: the run is made as nobody, in directories nobody may use.
        for (const std::string& d : {dir.path(), dir.file("bare"), tmp()}) ::chmod(d.c_str(), 0777);
        // The words go in front of the host's path, so setpriv becomes the program that is run and
        // starts the host with the changed user. User and group 65534 are nobody by convention,
        // and the supplementary groups are dropped so that none of root's remain.
        args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    // This calls test::Run directly, because host would put the host's path in front of setpriv.
    // The runtime directory gets a name of its own below dir, which the chmod above has opened to
    // nobody.
    RunResult r = test::Run(args, env({"WXR_RUNTIME_DIR=" + dir.file("rt-nobody")}));
    EXPECT_EQ(r.exit, 1) << r.err;
    auto lines = HostLines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind("wxr-host: " + font + ": cannot be read (permission denied) [", 0), 0u) << lines[0];
}

TEST_F(FrontDoor, QuietDropsTheProtocolLinesOnly) {
    const std::string sample = sampleCopy();
    RunResult loud = host({"import", sample, "-o", dir.file("a.zez")});
    // The same import with -q. The line for the font must still come on stderr, the protocol lines
    // must vanish from stdout, and the result must have the same size as that of the loud run.
    RunResult quiet = host({"import", "-q", sample, "-o", dir.file("b.zez")});
    EXPECT_EQ(loud.exit, 0);
    EXPECT_EQ(quiet.exit, 0);
    EXPECT_NE(loud.out.find("WM_FILTER_RESULT /"), std::string::npos);
    EXPECT_EQ(quiet.out, "");
    ASSERT_EQ(HostLines(quiet.err).size(), 1u) << quiet.err;
    EXPECT_EQ(ReadAll(dir.file("a.zez")).size(), ReadAll(dir.file("b.zez")).size());
}

// By default the block holds a slot for every glyph; fewer slots asked for are a partial
// result, and the line says how many glyphs were left out.
TEST_F(FrontDoor, GlyphsLeftOutAreAPartialResultOnlyWhenFewerSlotsAreAskedFor) {
    const std::vector<std::string> fonts = {kNimbus, "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb"};
    for (const auto& font : fonts) {
        // The skip leaves the whole test, not just this round, so the second font is not tried
        // when the first is missing.
        if (!test::NeedFont(font)) GTEST_SKIP() << "font not installed: " << font;
        SCOPED_TRACE(font);
        // Every glyph of the font arrives: FreeType's glyphs but .notdef and those with
        // neither an outline nor a width (no record holds nothing), the empty ones kept.
        auto ft = test::FtFont::Open(font);
        ASSERT_NE(ft, nullptr);
        // FreeType supplies the expected number independently of the program under test. A space
        // counts, because it has an advance although it has no points; a glyph with neither does
        // not.
        long expected = 0;
        for (const auto& name : ft->glyphNames()) {
            test::FtOutline o;
            ASSERT_TRUE(ft->outline(name, o)) << name;
            if (name != ".notdef" && (!o.points.empty() || o.advance != 0)) ++expected;
        }
        // SkipEmptyChars=no is needed for the comparison: expected includes glyphs that have a
        // width but no outline, and these must come through as well.
        RunResult all = host({"import", font, "-q", "-o", dir.file("all.zez"), "--option", "SkipEmptyChars=no"});
        EXPECT_EQ(all.exit, 0) << all.err;
        ASSERT_EQ(HostLines(all.err).size(), 1u) << all.err;
        const Counts whole = CountsOf(HostLines(all.err)[0]);
        EXPECT_EQ(whole.glyphs, expected) << all.err;
        EXPECT_EQ(whole.leftOut, 0);

        // The same import with a limit that both fonts exceed. SkipEmptyChars stays the same in
        // both runs, so the slots are the one difference and the two totals can be compared.
        RunResult some = host({"import", font, "-q", "-o", dir.file("some.zez"), "--option", "SkipEmptyChars=no",
                               "--option", "MaxGlyphs=640"});
        EXPECT_EQ(some.exit, 3) << some.err;
        ASSERT_EQ(HostLines(some.err).size(), 1u) << some.err;
        const Counts part = CountsOf(HostLines(some.err)[0]);
        EXPECT_GT(part.leftOut, 0);
        // No glyph may go missing unreported: those imported and those left out must add up to the
        // full import. The test does not fix how the 640 slots are shared out.
        EXPECT_EQ(part.glyphs + part.leftOut, whole.glyphs) << HostLines(some.err)[0];
        EXPECT_NE(HostLines(some.err)[0].find("MaxGlyphs=640"), std::string::npos);
        // The note of the filter itself stays where it was.
        EXPECT_NE(some.err.find(std::to_string(part.leftOut) + " glyphs left out"), std::string::npos) << some.err;
    }
}

// A font of 900 glyphs behind a few subroutines, in each form its size of CharStrings is
// found in: a PFB and a PFA with binary eexec (the decrypted bytes ahead), a hexadecimal PFA
// (the Subrs entries read over one by one).
std::string ManyGlyphs(int glyphs) {
    // The dictionary is declared with one entry more than the glyphs asked for, to make room for
    // .notdef: 900 glyphs give a size of 901. That glyph has no width and no outline, so an import
    // should still report 900.
    std::string src = "@cleartext\n%!PS-AdobeFont-1.0: Many 001.000\n12 dict begin\n/FontName /Many def\n"
                      "/PaintType 0 def\n/FontType 1 def\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
                      "/Encoding StandardEncoding def\n/FontBBox {0 0 500 500} readonly def\ncurrentdict end\n"
                      "@lenIV 4\n@eexec\ndup /Private 8 dict dup begin\n"
                      "/RD{string currentfile exch readstring pop}executeonly def\n"
                      "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n"
                      "/BlueValues [0 0] def\n/lenIV 4 def\n/Subrs 4 array\n"
                      "@subr 0\n3 0 callothersubr pop pop setcurrentpoint return\n"
                      "@subr 1\n0 1 callothersubr return\n@subr 2\n0 2 callothersubr return\n@subr 3\nreturn\n"
                      "@text\nND\n2 index /CharStrings " + std::to_string(glyphs + 1) + " dict dup begin\n"
                      "@glyph .notdef\n0 0 hsbw endchar\n";
    // Each glyph is 500 wide and draws a square from 100,100 to 400,400, so none is empty and none
    // is dropped for that reason. Names such as g0 are not in StandardEncoding, so no character
    // code leads to them.
    for (int i = 0; i < glyphs; ++i)
        src += "@glyph g" + std::to_string(i) + "\n0 500 hsbw 100 100 rmoveto 300 hlineto 300 vlineto -300 hlineto "
               "closepath endchar\n";
    return src + "@text\nend\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\n"
                 "mark currentfile closefile\n";
}

TEST_F(FrontDoor, TheSlotsAskedForHoldEveryGlyphInEachFormOfTheFont) {
    const std::string source = ManyGlyphs(900);
    // One source is built in three forms, so a difference in the result can only come from the way
    // the form is read. The file names matter too, since BuildFont is given them along with the
    // form.
    const std::pair<const char*, t1asm::Form> forms[] = {
        {"many.pfb", t1asm::Form::Pfb}, {"many-hex.pfa", t1asm::Form::PfaHex}, {"many-bin.pfa", t1asm::Form::PfaBinary}};
    for (const auto& [name, form] : forms) {
        SCOPED_TRACE(name);
        t1asm::Options o;
        o.form = form;
        const std::string font = test::BuildFont(dir, name, source, o);
        ASSERT_FALSE(font.empty());
        RunResult all = host({"import", font, "-q", "-o", dir.file("m.zez")});
        EXPECT_EQ(all.exit, 0) << all.err;
        ASSERT_EQ(HostLines(all.err).size(), 1u) << all.err;
        const Counts whole = CountsOf(HostLines(all.err)[0]);
        // 900 is more than the 640 slots a small font is given, so this passes only if the host
        // sizes the block by the font's own number of glyphs.
        EXPECT_EQ(whole.glyphs, 900) << all.err;
        EXPECT_EQ(whole.leftOut, 0) << all.err;
        // Fewer slots than glyphs, now with the same font in the same form. The status must turn
        // to 3 and the two counts must still add up to 900, whichever form the size was found in.
        RunResult few = host({"import", font, "-q", "-o", dir.file("m.zez"), "--option", "MaxGlyphs=700"});
        EXPECT_EQ(few.exit, 3) << few.err;
        const Counts part = CountsOf(HostLines(few.err).at(0));
        EXPECT_GT(part.leftOut, 0);
        EXPECT_EQ(part.glyphs + part.leftOut, 900) << few.err;
    }
}

// ---- The preferences behind the block --------------------------------------------------

TEST_F(FrontDoor, TheBlockStartsFromThePreferencesTheFilterWouldReadAndOptionsGoOnTop) {
    const std::string sample = sampleCopy();
    struct Case {
        std::string what;
        std::string profile;
        std::vector<std::string> options;
        int exit;
        std::string source;   // the kerning part of the line
    };
    // Each row changes one thing against the built-in preferences, under which kerning comes from
    // the PFM. The profile beats the built-in value, an option beats the profile, and
    // UserLevel=yes brings kerning from the AFM even where the profile says none. With
    // --no-options the line must still name the kerning that the profile asks for.
    const Case cases[] = {
        {"built-in preferences", "", {}, 0, "WxrSample.pfm"},
        {"Kerning=none", "[Type1Import]\nKerning=none\n", {}, 0, "Kerning=none"},
        {"Kerning=afm", "[Type1Import]\nKerning=AFM\n", {}, 0, "WxrSample.afm"},
        {"--option over the profile", "[Type1Import]\nKerning=none\n", {"--option", "Kerning=afm"}, 0,
         "WxrSample.afm"},
        {"UserLevel fixes kerning from the AFM", "[Pref]\nUserLevel=yes\n[Type1Import]\nKerning=none\n", {}, 0,
         "WxrSample.afm"},
        {"--no-options: the filter reads the same", "[Type1Import]\nKerning=none\n", {"--no-options"}, 0,
         "Kerning=none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The profile is written anew for each row, also where its text is empty; otherwise the
        // preferences of the row before would still hold.
        profile(c.profile);
        std::vector<std::string> args = {"import", sample, "-q", "-o", dir.file("p.zez")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult r = host(args);
        EXPECT_EQ(r.exit, c.exit) << r.err;
        ASSERT_EQ(HostLines(r.err).size(), 1u) << r.err;
        const Counts n = CountsOf(HostLines(r.err)[0]);
        EXPECT_EQ(n.source, c.source) << HostLines(r.err)[0];
        EXPECT_EQ(n.kernPairs, CountTag(dir.file("p.zez"), tag::KernPair));
        // An equality of two conditions, so it checks both ways: no pairs where kerning is off,
        // and at least one pair wherever a metrics file is named as the source.
        EXPECT_EQ(n.kernPairs == 0, c.source == "Kerning=none") << HostLines(r.err)[0];
    }
}

TEST_F(FrontDoor, MaxGlyphsOfTheProfileIsAskedForAndAnOptionOverridesIt) {
    if (!test::NeedFont(kNimbus)) GTEST_SKIP() << "font not installed: " << kNimbus;
    // With 700 slots for 855 glyphs the import is partial, and the line must name the limit just
    // as it does when the limit comes from --option. The second run asks for 1000, which holds
    // them all, and shows that the profile's 700 no longer counts.
    profile("[Type1Import]\nMaxGlyphs=700\n");
    RunResult fewer = host({"import", kNimbus, "-q", "-o", dir.file("m.zez")});
    EXPECT_EQ(fewer.exit, 3) << fewer.err;
    ASSERT_EQ(HostLines(fewer.err).size(), 1u) << fewer.err;
    EXPECT_GT(CountsOf(HostLines(fewer.err)[0]).leftOut, 0);
    EXPECT_NE(HostLines(fewer.err)[0].find("MaxGlyphs=700"), std::string::npos);
    RunResult more = host({"import", kNimbus, "-q", "-o", dir.file("m.zez"), "--option", "MaxGlyphs=1000"});
    EXPECT_EQ(more.exit, 0) << more.err;
    EXPECT_EQ(CountsOf(HostLines(more.err).at(0)).leftOut, 0);
}

// The profile's other two places: beside the filter program, and in ~/.config/wxr.
TEST_F(FrontDoor, ThePreferencesAreReadWhereTheFilterLooksForThem) {
    const std::string sample = sampleCopy();
    std::filesystem::create_directories(dir.file("bin"));
    // The filter is copied so that a gxw.ini can be put beside it without touching the build
    // directory. HOME and WXR_FILTER then both lead into the test's directory, and the user's own
    // preferences play no part.
    std::filesystem::copy_file(test::kWxr, dir.file("bin/wxr"));
    std::filesystem::create_directories(dir.file("home/.config/wxr"));
    std::ofstream(dir.file("home/.config/wxr/gxw.ini")) << "[Type1Import]\nKerning=none\n";
    RunResult home = host({"import", sample, "-q", "-o", dir.file("h.zez")},
                          {"WXR_PROFILE=", "HOME=" + dir.file("home"), "XDG_CONFIG_HOME=", "WXR_FILTER=" + dir.file("bin/wxr")});
    EXPECT_EQ(home.exit, 0) << home.err;
    EXPECT_EQ(CountsOf(HostLines(home.err).at(0)).source, "Kerning=none") << home.err;
    // Written only after the first run, which had to find the file under home. That file stays in
    // place, so the second run has both to choose from, and the AFM as source shows that the one
    // beside the filter wins.
    std::ofstream(dir.file("bin/gxw.ini")) << "[Type1Import]\nKerning=afm\n";
    RunResult beside = host({"import", sample, "-q", "-o", dir.file("b.zez")},
                            {"WXR_PROFILE=", "HOME=" + dir.file("home"), "XDG_CONFIG_HOME=", "WXR_FILTER=" + dir.file("bin/wxr")});
    EXPECT_EQ(beside.exit, 0) << beside.err;
    EXPECT_EQ(CountsOf(HostLines(beside.err).at(0)).source, "WxrSample.afm") << beside.err;
}

TEST_F(FrontDoor, AFontWithoutCompanionFilesSaysWhereItLooked) {
    const std::string font = bareSample("lonely.pfb");
    RunResult r = host({"import", font, "-q", "-o", dir.file("l.zez")});
    EXPECT_EQ(r.exit, 0) << r.err;
    // Without metrics the import still succeeds, and the kerning part of the line becomes the
    // explanation. It gives the two names that were tried, made from the font's name.
    EXPECT_EQ(CountsOf(HostLines(r.err).at(0)).source,
              "no AFM or PFM file: looked for lonely.afm and lonely.pfm beside the font");
    // Found along AFMPath: named by its path.
    sampleCopy("lonely");
    std::filesystem::create_directories(dir.file("metrics"));
    // The AFM moves into a directory of its own, and the font stays in bare, so no companion lies
    // beside it. The copies left in dir are not beside it either.
    std::filesystem::rename(dir.file("lonely.afm"), dir.file("metrics/lonely.afm"));
    // The first entry of AFMPath does not exist, so the search has to go on past it to the second.
    // Kerning=afm is asked for because the default would look to the PFM for its pairs.
    RunResult listed = host({"import", font, "-q", "-o", dir.file("l.zez"), "--option", "Kerning=afm", "--option",
                             "AFMPath=" + dir.file("nowhere") + ";" + dir.file("metrics")});
    EXPECT_EQ(listed.exit, 0) << listed.err;
    const Counts n = CountsOf(HostLines(listed.err).at(0));
    EXPECT_EQ(n.source, dir.file("metrics/lonely.afm"));
    EXPECT_GT(n.kernPairs, 0);
    // Now the one directory listed does not exist. The message must add AFMPath and its value to
    // the places searched, so that a mistyped path can be seen.
    RunResult notThere = host({"import", font, "-q", "-o", dir.file("l.zez"), "--option", "AFMPath=" + dir.file("nowhere")});
    EXPECT_EQ(CountsOf(HostLines(notThere.err).at(0)).source,
              "no AFM or PFM file: looked for lonely.afm and lonely.pfm beside the font and in AFMPath " +
                  dir.file("nowhere"));
}

// ---- Sessions over directories ----------------------------------------------------------

TEST_F(FrontDoor, ASessionTakesTheFontsOfADirectoryInNameOrderAndSumsThemUp) {
    // b is made before a, so the expected order cannot come from the order of creation. The
    // capitals in a.PFB show that the extension is matched in either case.
    bareSample("b.pfb");
    bareSample("a.PFB");
    std::filesystem::create_directories(dir.file("bare/sub"));
    std::filesystem::copy_file(test::SampleFontPath(), dir.file("bare/sub/c.t1"));
    dir.write("bare/readme.txt", "not a font");
    // The extension and the first line are those of a font, so the session takes the file up, and
    // then the import fails for lack of the rest. It is the one failure in both cases, whereas
    // readme.txt is not taken up at all.
    dir.write("bare/broken.pfa", "%!PS-AdobeFont-1.0: Broken\n");
    struct Case {
        bool recursive;
        std::vector<std::string> fonts;
    };
    const Case cases[] = {
        {false, {"bare/a.PFB", "bare/b.pfb", "bare/broken.pfa"}},
        {true, {"bare/a.PFB", "bare/b.pfb", "bare/broken.pfa", "bare/sub/c.t1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recursive ? "-r" : "flat");
        std::vector<std::string> args = {"session", dir.file("bare"), "-o", dir.file("out")};
        if (c.recursive) args.push_back("-r");
        RunResult r = host(args);
        EXPECT_EQ(r.exit, 1) << "one font is broken: " << r.err;
        auto lines = HostLines(r.err);
        // One line for each font, the broken one included, and the summary as the last.
        ASSERT_EQ(lines.size(), c.fonts.size() + 1) << r.err;
        long glyphs = 0;
        for (std::size_t i = 0; i < c.fonts.size(); ++i) {
            EXPECT_EQ(lines[i].rfind("wxr-host: " + dir.file(c.fonts[i]), 0), 0u) << lines[i];
            // The line of the broken font does not match the success pattern and gives -1, which
            // would make the sum one too small; it is raised to 0 before it is added.
            glyphs += std::max(CountsOf(lines[i]).glyphs, 0L);
        }
        const std::string& last = lines.back();
        const std::string fonts = std::to_string(c.fonts.size());
        // All fonts but the broken one give a result: 2 of 3 in the flat case, 3 of 4 with -r.
        const std::string results = std::to_string(c.fonts.size() - 1);
        EXPECT_EQ(last.rfind("wxr-host: session: " + fonts + " fonts, " + results + " results, 1 failure (1 ", 0), 0u)
            << last;
        // The total must equal the sum of the lines above it. There are no kern pairs because the
        // fonts in bare have no metrics files beside them.
        EXPECT_NE(last.find(", " + std::to_string(glyphs) + " glyphs, 0 kern pairs, "), std::string::npos) << last;
        EXPECT_TRUE(std::regex_search(last, std::regex(R"(, [0-9]+\.[0-9]{2} s$)"))) << last;
        // Each font accounts for two protocol lines on stdout whether it succeeds or not, so the
        // flat case has 6 and the recursive one 8.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), static_cast<long>(2 * c.fonts.size())) << r.out;
        EXPECT_EQ(r.err.find("\033[K"), std::string::npos) << "no progress line off a terminal";
        // Removed so that the next case starts without an output directory, as the first one did.
        std::filesystem::remove_all(dir.file("out"));
    }
}

TEST_F(FrontDoor, ASessionOnATerminalShowsWhichFontItIsOn) {
    bareSample("a.pfb");
    bareSample("b.pfb");
    // script gives the session a terminal for its stderr.
    const std::string command = kHost + " session -q " + dir.file("bare") + " 2>&1";
    RunResult r = test::Run({"/usr/bin/script", "-qec", command, "/dev/null"}, env());
    EXPECT_EQ(r.exit, 0) << r.out;
    EXPECT_NE(r.out.find("[1/2] " + dir.file("bare/a.pfb")), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[2/2] " + dir.file("bare/b.pfb")), std::string::npos) << r.out;
    // Each line of a font clears the progress line first.
    EXPECT_NE(r.out.find("\r\033[Kwxr-host: " + dir.file("bare/a.pfb") + " -> "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wxr-host: session: 2 fonts, 2 results, 0 failures"), std::string::npos) << r.out;
}

// ---- Where results go -------------------------------------------------------------------

TEST_F(FrontDoor, DashOForADirectoryPutsTheResultInItUnderTheFontsName) {
    const std::string sample = sampleCopy();
    std::filesystem::create_directories(dir.file("there"));
    // Three ways to name a directory: one that exists, the same with a slash at the end, and one
    // that does not exist yet. In the last case the slash alone says that a directory is meant,
    // and the host has to create it.
    for (const std::string& out : {dir.file("there"), dir.file("there/"), dir.file("new/")}) {
        SCOPED_TRACE(out);
        // The result takes the font's name with .zez in place of .pfb, so both spellings of there
        // expect there/WxrSample.zez.
        const std::string want = (out.back() == '/' ? out : out + "/") + "WxrSample.zez";
        RunResult r = host({"import", sample, "-o", out});
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_TRUE(std::filesystem::is_regular_file(want)) << r.err;
        EXPECT_NE(HostLines(r.err).at(0).find(" -> " + want + ": "), std::string::npos) << r.err;
        // The filter's temporary result must have been moved away, not copied, so nothing may be
        // left in the temporary directory.
        EXPECT_EQ(hosttest::ListDir(tmp()), std::vector<std::string>{});
    }
}

// An -o that is the font or one of its companions is refused before anything is imported
// (it used to replace the font with its own import, status 0).
TEST_F(FrontDoor, DashONeverNamesTheFontOrItsCompanionFiles) {
    const std::string sample = sampleCopy();
    // A hard link is the same file under a second name. Comparing paths would not notice it, so
    // the cases with alias.pfb need the host to compare the files themselves.
    ASSERT_EQ(::link(sample.c_str(), dir.file("alias.pfb").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("WxrSample.afm").c_str(), dir.file("metrics-link").c_str()), 0);
    const std::string font = ReadAll(sample), afm = ReadAll(dir.file("WxrSample.afm"));
    struct Case {
        std::vector<std::string> args;
        std::string named;   // the protected file the message names
    };
    // The target is in turn the font, its other name, and each of the three companions. The last
    // row swaps the two names, so the message must use the name the font was given by. An empty
    // named leaves the protected file's name unchecked.
    const Case cases[] = {
        {{"import", sample, "-o", sample}, sample},
        {{"import", sample, "-o", dir.file("alias.pfb")}, sample},
        {{"import", sample, "-o", dir.file("WxrSample.afm")}, ""},
        {{"import", sample, "-o", dir.file("WxrSample.pfm")}, ""},
        {{"import", sample, "-o", dir.file("WxrSample.inf")}, ""},
        {{"import", dir.file("alias.pfb"), "-o", sample}, dir.file("alias.pfb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[3]);
        RunResult r = host(c.args);
        EXPECT_EQ(r.exit, 2) << r.err;
        EXPECT_EQ(r.out, "") << "nothing was imported";
        EXPECT_NE(r.err.find("-o " + c.args[3] + " is "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("a file the import reads; nothing was imported"), std::string::npos) << r.err;
        // Where the target and the protected file have the same path, the check of the -o text
        // above has already found it. The extra check is for the rows with a link, where the user
        // must be told which file the target really is.
        if (!c.named.empty() && c.named != c.args[3]) {
            EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        }
        // Compared with the bytes read before the loop, so damage done by any of the refused
        // commands shows up in the row that caused it.
        EXPECT_EQ(ReadAll(sample), font);
        EXPECT_EQ(ReadAll(dir.file("WxrSample.afm")), afm);
    }
    // A link at the target is replaced, not written through: that is allowed.
    RunResult link = host({"import", sample, "-q", "-o", dir.file("metrics-link")});
    // The target is a symbolic link to the AFM. The import may put its result in the place of the
    // link, but the AFM behind it must keep its contents.
    EXPECT_EQ(link.exit, 0) << link.err;
    EXPECT_EQ(ReadAll(dir.file("WxrSample.afm")), afm);
}

// ---- The blocks of a session -------------------------------------------------------------

// The words of each line of a file.
std::vector<std::vector<std::string>> WordsOfLines(const std::string& path) {
    // Words are split at white space, so each path in the log has to be free of spaces to count as
    // one word. An empty line gives an empty list, and a log that was never written gives no
    // lines.
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(ReadAll(path));
    for (std::string l; std::getline(in, l);) {
        std::istringstream words(l);
        lines.emplace_back();
        for (std::string w; words >> w;) lines.back().push_back(w);
    }
    return lines;
}

// A session hands the filter one path block for all its fonts, rewritten for each, and an
// option block only with a font whose options differ from those the filter holds (wParam 0
// keeps them); the host leaves no block behind.
TEST_F(FrontDoor, ASessionSendsOnePathBlockAndAnOptionBlockOnlyWhenTheOptionsChange) {
    if (!test::NeedFont(kNimbus)) GTEST_SKIP() << "font not installed: " << kNimbus;
    const std::string a = bareSample("a.pfb"), b = bareSample("b.pfb"), d = bareSample("d.pfb");
    const std::string log = dir.file("log");
    RunResult r = host({"session", "-q", a, b, kNimbus, d},
                       {"WXR_FILTER=" WXR_RECORDING_FILTER, "WXR_STAND_IN_LOG=" + log});
    EXPECT_EQ(r.exit, 1) << r.err;   // the stand-in gives no results
    const auto lines = WordsOfLines(log);
    // Four fonts give four lines: the first font comes with the start of the filter, and each of
    // the other three is a job sent to the filter already running.
    ASSERT_EQ(lines.size(), 4u) << ReadAll(log);
    EXPECT_EQ(lines[0], (std::vector<std::string>{"start", "640"}));
    // The lines are checked for their five words before any is indexed, and the test stops here if
    // one is short.
    for (std::size_t i = 1; i < 4; ++i) ASSERT_EQ(lines[i].size(), 5u) << ReadAll(log);
    // The sample's 9 glyphs fit the 640 slots the first font's block named; NimbusSans's
    // 855 take 855 + 256 (every code slot may name a glyph it has not).
    EXPECT_EQ(lines[1], (std::vector<std::string>{"import", "0", lines[1][2], b, "640"}));
    // The fourth word of the command line needs 1111 slots where the filter holds options for 640,
    // so a new block goes with it. The font after it is small again, and going back to 640 is a
    // change as well, so that job carries a block too.
    EXPECT_EQ(lines[2], (std::vector<std::string>{"import", "block", lines[1][2], kNimbus, "1111"}));
    EXPECT_EQ(lines[3], (std::vector<std::string>{"import", "block", lines[1][2], d, "640"}));
    // The third word stands for the path block. Its value is not known beforehand, so the lines
    // above take it from the first job and require the same in the others; here it must also be a
    // real one and not 0.
    EXPECT_NE(lines[1][2], "0");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(runtime())) left.push_back(e.path().filename());
    // The names are collected so that a failure can show one. GoogleTest evaluates the text after
    // << only when the check fails, so front is not called on an empty list.
    EXPECT_TRUE(left.empty()) << left.front();
}

// ---- A filter that is ending --------------------------------------------------------------

// The next job of a session finds the filter ending (its window closed): the host waits for
// it to end instead of calling it stuck and killing it at once.
TEST_F(FrontDoor, AFilterThatIsEndingIsNotKilledAsStuck) {
    const std::string mark = dir.file("ended");
    RunResult r = host({"session", "-q", dir.file("one.pfb"), dir.file("two.pfb"), dir.file("three.pfb")},
                       {"WXR_FILTER=" WXR_ENDING_FILTER, "WXR_STAND_IN_MARK=" + mark}, 30000);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exit, 1) << r.err;
    EXPECT_EQ(r.err.find("within the job limit"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("was killed"), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(mark), "ended\n") << "the filter was not left to end by itself";
    auto lines = HostLines(r.err);
    // Three fonts and the summary of the session. Both fonts after the first must get a line of
    // their own that says why they were not imported, so the host may not stop at the first job
    // refused.
    ASSERT_EQ(lines.size(), 4u) << r.err;
    EXPECT_EQ(lines[1], "wxr-host: " + dir.file("two.pfb") +
                            ": not imported: the filter was ending and took no further job (exit status 0)");
    EXPECT_EQ(lines[2], "wxr-host: " + dir.file("three.pfb") +
                            ": not imported: the filter was ending and took no further job (exit status 0)");
}

}  // namespace
}  // namespace wxr
