// Damaged copies of real fonts and of the sample, in both file forms. A font cut inside its
// structure, or a PFB whose segments no longer fit, gives its message and no file; a cut
// after the glyphs gives the whole font's exchange file; bytes changed at random end with a
// complete file or a message, never a crash, a hang or a stray file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "support/fonts.h"
#include "support/import_runner.h"
#include "support/temp_dir.h"
#include "tools/t1asm/t1asm.h"

namespace wxr {
namespace {

constexpr const char* kEof = "Неожиданный конец файла.";

struct Source {
    std::string path;
    std::string bytes;
    bool pfb = false;
    // PFA: the file offset just after the "end" that closes CharStrings; a cut from there on
    // leaves every glyph in the file.
    std::size_t glyphsEnd = 0;
};

// Where the CharStrings dictionary of a PFA with binary eexec ends, found in its decrypted
// text: the first of the two "end" words in front of "readonly put".
std::size_t GlyphsEndOfBinaryPfa(const std::string& font) {
    std::size_t p = font.find("eexec");
    if (p == std::string::npos) return 0;
    p += 5;
    while (p < font.size() && (font[p] == ' ' || font[p] == '\t' || font[p] == '\r' || font[p] == '\n')) ++p;
    const std::string plain = t1asm::EexecPlaintext(font);
    const std::size_t end = plain.find("end\nend\nreadonly put");
    if (end == std::string::npos) return 0;
    return p + 4 + end + 3;
}

std::vector<Source> Sources() {
    std::vector<Source> out;
    auto add = [&](const std::string& path) {
        Source s;
        s.path = path;
        s.bytes = test::ReadFile(path);
        s.pfb = s.bytes.rfind("\x80\x01", 0) == 0;
        if (!s.pfb) s.glyphsEnd = GlyphsEndOfBinaryPfa(s.bytes);
        out.push_back(std::move(s));
    };
    add(test::SampleFontPath());
    for (const std::string& f : test::UrwFonts())
        if (f.find("NimbusSans-Regular.t1") != std::string::npos) add(f);
    for (const std::string& f : test::LmodernFonts())
        if (f.find("/lmr10.pfb") != std::string::npos) add(f);
    return out;
}

std::string FirstMessage(const test::ImportRun& run) {
    return run.messages.messages.empty() ? std::string() : run.messages.messages.front();
}

// The job gave this code and message and left no file behind.
void ExpectRefused(const test::ImportRun& run, std::int16_t code, const std::string& messagePrefix,
                   const std::string& what) {
    EXPECT_EQ(run.result, code) << what << ": " << FirstMessage(run);
    EXPECT_EQ(run.errorCode, code) << what;
    ASSERT_EQ(run.messages.messages.size(), 1u) << what;
    EXPECT_EQ(FirstMessage(run).rfind(messagePrefix, 0), 0u) << what << ": " << FirstMessage(run);
    EXPECT_TRUE(run.exchangePath.empty()) << what;
    EXPECT_TRUE(run.leftovers.empty()) << what;
}

void ExpectSameRecords(const test::ImportRun& run, const test::ImportRun& whole, const std::string& what) {
    ASSERT_EQ(run.result, 0) << what << ": " << FirstMessage(run);
    ASSERT_TRUE(run.fileComplete) << what << ": " << run.fileError;
    ASSERT_EQ(run.file.records.size(), whole.file.records.size()) << what;
    for (std::size_t i = 0; i < run.file.records.size(); ++i) {
        ASSERT_EQ(run.file.records[i].tag, whole.file.records[i].tag) << what << ", record " << i;
        ASSERT_EQ(run.file.records[i].payload, whole.file.records[i].payload) << what << ", record " << i;
    }
}

TEST(DamagedFonts, ACutFontGivesItsMessageAndNoFile) {
    const std::vector<Source> sources = Sources();
    WXR_NEED_FONTS(std::vector<Source>(sources.begin() + 1, sources.end()), "urw-base35 and lmodern");
    test::TempDir dir;
    int refused = 0, whole = 0;
    for (const Source& s : sources) {
        const std::string ext = s.path.substr(s.path.rfind('.'));
        const std::string wholePath = dir.file("whole" + ext);
        ASSERT_TRUE(test::WriteFile(wholePath, s.bytes));
        auto reference = test::RunImport(wholePath);
        ASSERT_EQ(reference->result, 0) << s.path << ": " << FirstMessage(*reference);
        if (!s.pfb) {
            ASSERT_GT(s.glyphsEnd, 1000u) << s.path;
        }

        // Cuts spread over the file, and around the places where the outcome changes.
        std::vector<std::size_t> cuts = {0, 10, 19, 20, 21};
        for (int i = 1; i < 60; ++i) cuts.push_back(s.bytes.size() * static_cast<std::size_t>(i) / 60);
        cuts.push_back(s.bytes.size() - 1);
        if (!s.pfb) {
            for (std::size_t d : {1u, 2u, 3u}) cuts.push_back(s.glyphsEnd - d);
            for (std::size_t d : {0u, 1u, 200u}) cuts.push_back(s.glyphsEnd + d);
        }
        for (std::size_t cut : cuts) {
            const std::string what = s.path + " cut at " + std::to_string(cut);
            const std::string path = dir.file("cut" + ext);
            ASSERT_TRUE(test::WriteFile(path, s.bytes.substr(0, cut)));
            auto run = test::RunImport(path);
            if (cut < 20 || s.pfb) {
                // Too short for a font, or a PFB that no longer holds its segments.
                ExpectRefused(*run, 8426, "Bad file - ", what);
            } else if (cut < s.glyphsEnd) {
                ExpectRefused(*run, 8402, kEof, what);
            } else {
                ExpectSameRecords(*run, *reference, what);
                ++whole;
                continue;
            }
            ++refused;
        }
    }
    std::printf("[ damaged  ] %d cut fonts refused with their message, %d cut after the glyphs read whole\n", refused,
                whole);
}

// A PFB with bytes inserted or removed, or a changed segment header, no longer has segments
// that fit its size: "Bad file - " and the reason.
TEST(DamagedFonts, APfbWhoseSegmentsNoLongerFitIsRefused) {
    const std::vector<Source> sources = Sources();
    WXR_NEED_FONTS(std::vector<Source>(sources.begin() + 1, sources.end()), "urw-base35 and lmodern");
    std::mt19937 rng(20261220);
    test::TempDir dir;
    int runs = 0;
    for (const Source& s : sources) {
        if (!s.pfb) continue;
        auto at = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
        for (int i = 0; i < 60; ++i) {
            std::string out = s.bytes;
            std::string how;
            switch (i % 3) {
            case 0:
                out.insert(at(out.size()), std::string(1 + rng() % 64, static_cast<char>(rng())));
                how = "bytes inserted";
                break;
            case 1:
                out.erase(at(out.size()), 1 + rng() % 256);
                how = "bytes removed";
                break;
            default: {
                const std::size_t k = at(6);
                out[k] = static_cast<char>(out[k] ^ (1 + rng() % 255));
                how = "header byte " + std::to_string(k) + " changed";
                break;
            }
            }
            const std::string path = dir.file("damaged" + std::to_string(runs) + ".pfb");
            ASSERT_TRUE(test::WriteFile(path, out));
            auto run = test::RunImport(path);
            const std::string what = s.path + " #" + std::to_string(i) + " " + how;
            ExpectRefused(*run, 8426, "Bad file - ", what);
            ++runs;
        }
    }
    EXPECT_GE(runs, 120);
}

// Bytes changed in place anywhere, and runs inserted or removed in the PFA: the structure may
// or may not survive, so either outcome is consistent, but the job always ends cleanly.
TEST(DamagedFonts, ChangedBytesEndWithACompleteFileOrAMessage) {
    const std::vector<Source> sources = Sources();
    WXR_NEED_FONTS(std::vector<Source>(sources.begin() + 1, sources.end()), "urw-base35 and lmodern");
    std::mt19937 rng(20261221);
    test::TempDir dir;
    int finished = 0, refused = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const Source& s : sources) {
        const std::string ext = s.path.substr(s.path.rfind('.'));
        auto at = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
        for (int i = 0; i < 150; ++i) {
            std::string out = s.bytes;
            const int kind = s.pfb ? 0 : static_cast<int>(rng() % 3);
            if (kind == 0) {
                for (int k = 0, n = 1 + static_cast<int>(rng() % 8); k < n; ++k) out[at(out.size())] = static_cast<char>(rng());
            } else if (kind == 1) {
                out.insert(at(out.size()), std::string(1 + rng() % 64, static_cast<char>(rng())));
            } else {
                out.erase(at(out.size()), 1 + rng() % 256);
            }
            const std::string path = dir.file("damaged" + std::to_string(i) + ext);
            ASSERT_TRUE(test::WriteFile(path, out));
            auto run = test::RunImport(path);
            const std::string what = s.path + " #" + std::to_string(i);
            EXPECT_TRUE(run->leftovers.empty()) << what;
            if (run->result == 0) {
                ++finished;
                EXPECT_EQ(run->errorCode, 0) << what;
                EXPECT_TRUE(run->fileComplete) << what << ": " << run->fileError;
                // A finished import may only say that glyphs past the slots were left out.
                for (const std::string& m : run->messages.messages)
                    EXPECT_TRUE(std::regex_match(m, std::regex("[1-9][0-9]* glyphs left out: .*"))) << what << ": " << m;
            } else {
                ++refused;
                EXPECT_EQ(run->result, run->errorCode) << what;
                EXPECT_GT(run->errorCode, 0) << what;
                EXPECT_TRUE(run->exchangePath.empty()) << what;
                EXPECT_EQ(run->messages.messages.size(), run->errorCode == 8401 ? 0u : 1u) << what;
            }
        }
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("[ damaged  ] %d imports finished, %d refused with a message, %lld ms\n", finished, refused,
                static_cast<long long>(ms.count()));
}

}  // namespace
}  // namespace wxr
