// The same font in every file form reaches the host as the same exchange file: PFA with
// binary eexec (as fonts-urw-base35 ships it), PFB with one segment of each kind, PFB with
// the binary part split into many segments, and PFA with hexadecimal eexec in lines.
// The PFB forms are cut from the PFA here, the hexadecimal one is made with t1utils, an
// independent converter.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fonts.h"
#include "support/import_runner.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace wxr::test {
namespace {

std::vector<dump::Record> RecordsOf(const std::string& font) {
    auto run = RunImport(font);
    EXPECT_EQ(run->result, 0) << font << ": " << run->why();
    EXPECT_TRUE(run->fileComplete) << font << ": " << run->fileError;
    return run->file.records;
}

// Records compared by tag and payload (offsets follow from them).
void ExpectSameRecords(const std::vector<dump::Record>& a, const std::vector<dump::Record>& b,
                       const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].tag, b[i].tag) << what << ", record " << i;
        ASSERT_EQ(a[i].payload, b[i].payload) << what << ", record " << i << " tag " << a[i].tag;
    }
}

TEST(FileForms, EveryFormGivesTheSameExchangeFile) {
    auto fonts = UrwFonts();
    WXR_NEED_FONTS(fonts, "fonts-urw-base35");
    if (!HaveProgram("t1binary") || !HaveProgram("t1ascii")) {
        if (RequireFonts()) FAIL() << "t1utils missing";
        GTEST_SKIP() << "t1utils not installed";
    }
    // A spread of faces: sans, serif, fixed pitch, symbol, dingbats, script.
    const char* names[] = {"NimbusSans-Regular", "NimbusRoman-BoldItalic", "NimbusMonoPS-Regular",
                           "StandardSymbolsPS", "D050000L", "Z003-MediumItalic", "C059-Roman"};
    int compared = 0;
    for (const char* name : names) {
        std::string original = "/usr/share/fonts/type1/urw-base35/" + std::string(name) + ".t1";
        struct stat st {};
        if (::stat(original.c_str(), &st) != 0) {
            // A face missing from the corpus: a failure where the corpus is required.
            if (RequireFonts()) ADD_FAILURE() << "fonts-urw-base35 lacks " << original;
            continue;
        }
        TempDir dir;   // no companion files beside the copies
        std::string pfa = dir.file("binary.pfa"), noTrailer = dir.file("no-trailer.pfb"), pfb = dir.file("one.pfb"),
                    multi = dir.file("multi.pfb"), hex = dir.file("hex.pfa");
        ASSERT_EQ(RunShell("cp " + ShellQuote(original) + " " + ShellQuote(pfa)), 0);
        // From a PFA with binary eexec, t1binary cannot tell where the encrypted part ends:
        // the zeros and cleartomark go into the binary segment, and the end segment follows
        // it directly, which is no PFB of three parts.
        ASSERT_EQ(RunShell("t1binary " + ShellQuote(pfa) + " " + ShellQuote(noTrailer)), 0);
        auto refused = RunImport(noTrailer);
        EXPECT_EQ(refused->result, 8426) << name;
        EXPECT_EQ(refused->messages.messages, std::vector<std::string>{"Bad file - tag missing - 8001(secondary)"}) << name;
        // The PFB forms written here: the cleartext, the encrypted part (in one binary
        // segment, or in segments of 1000 bytes) and the zeros with cleartomark as the text.
        const std::string bytes = ReadFile(pfa);
        std::size_t cipher = bytes.find("eexec") + 5;
        while (bytes[cipher] == '\r' || bytes[cipher] == '\n') ++cipher;
        std::size_t trailer = bytes.rfind("cleartomark");
        while (trailer > cipher && (bytes[trailer - 1] == '0' || bytes[trailer - 1] == '\r' || bytes[trailer - 1] == '\n')) --trailer;
        ASSERT_GT(trailer, cipher + 1000) << name;
        auto segment = [](int type, std::string_view data) {
            std::string out = {'\x80', static_cast<char>(type)};
            for (int i = 0; i < 4; ++i) out += static_cast<char>((data.size() >> (8 * i)) & 0xFF);
            return out + std::string(data);
        };
        const std::string head = segment(1, bytes.substr(0, cipher)), tail = segment(1, bytes.substr(trailer)) + "\x80\x03";
        ASSERT_TRUE(WriteFile(pfb, head + segment(2, bytes.substr(cipher, trailer - cipher)) + tail));
        std::string split = head;
        for (std::size_t at = cipher; at < trailer; at += 1000) split += segment(2, bytes.substr(at, std::min<std::size_t>(1000, trailer - at)));
        ASSERT_TRUE(WriteFile(multi, split + tail));
        ASSERT_EQ(RunShell("t1ascii -l 64 " + ShellQuote(pfb) + " " + ShellQuote(hex)), 0);

        auto reference = RecordsOf(pfa);
        ASSERT_GT(reference.size(), 100u) << name;
        ExpectSameRecords(reference, RecordsOf(pfb), std::string(name) + " as PFB");
        ExpectSameRecords(reference, RecordsOf(multi), std::string(name) + " as split PFB");
        ExpectSameRecords(reference, RecordsOf(hex), std::string(name) + " as hexadecimal PFA");
        ++compared;
    }
    EXPECT_GE(compared, 5);
    std::printf("[ forms    ] %d fonts compared in four file forms\n", compared);
}

TEST(FileForms, AFifoNamedAsTheFontEndsTheJobAtOnce) {
    TempDir dir;
    std::string fifo = dir.file("font.pfb");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto run = RunImport(fifo);
    EXPECT_GT(run->errorCode, 0);
    EXPECT_TRUE(run->exchangePath.empty());
    EXPECT_TRUE(run->leftovers.empty());
}

}  // namespace
}  // namespace wxr::test
