// Damaged copies of real fonts and of the sample: bytes changed, inserted or cut anywhere,
// in both file forms. Every job ends with a complete exchange file or with a failure code,
// a message and no file; none crashes or hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/fonts.h"
#include "support/import_runner.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

std::string Damage(const std::string& font, std::mt19937& rng) {
    std::string out = font;
    auto at = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    switch (rng() % 5) {
        case 0:   // a few bytes changed
            for (int i = 0, n = 1 + static_cast<int>(rng() % 8); i < n; ++i)
                out[at(out.size())] = static_cast<char>(rng());
            break;
        case 1:   // cut short
            out.resize(at(out.size()));
            break;
        case 2:   // garbage inserted
            out.insert(at(out.size()), std::string(1 + rng() % 64, static_cast<char>(rng())));
            break;
        case 3:   // a run of bytes removed
            out.erase(at(out.size()), 1 + rng() % 256);
            break;
        default:  // the first bytes, where the structure is, changed
            out[at(std::min<std::size_t>(out.size(), 32))] = static_cast<char>(rng());
            break;
    }
    return out;
}

TEST(DamagedFonts, EveryJobEndsWithAFileOrAMessage) {
    std::vector<std::string> sources = {test::SampleFontPath()};
    for (const std::string& f : test::UrwFonts())
        if (f.find("NimbusSans-Regular.t1") != std::string::npos) sources.push_back(f);
    for (const std::string& f : test::LmodernFonts())
        if (f.find("/lmr10.pfb") != std::string::npos) sources.push_back(f);
    WXR_NEED_FONTS(std::vector<std::string>(sources.begin() + 1, sources.end()), "urw-base35 and lmodern");

    std::mt19937 rng(20261220);
    test::TempDir dir;
    int finished = 0, refused = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& source : sources) {
        const std::string font = test::ReadFile(source);
        ASSERT_FALSE(font.empty()) << source;
        const std::string ext = source.substr(source.rfind('.'));
        for (int i = 0; i < 250; ++i) {
            const std::string path = dir.file("damaged" + std::to_string(i) + ext);
            ASSERT_TRUE(test::WriteFile(path, Damage(font, rng)));
            auto run = test::RunImport(path);
            const std::string what = source + " #" + std::to_string(i);
            EXPECT_TRUE(run->leftovers.empty()) << what;
            if (run->result == 0) {
                ++finished;
                EXPECT_TRUE(run->fileComplete) << what << ": " << run->fileError;
            } else {
                ++refused;
                EXPECT_GT(run->errorCode, 0) << what;
                EXPECT_TRUE(run->exchangePath.empty()) << what;
                EXPECT_EQ(run->messages.messages.size(), run->errorCode == 8401 ? 0u : 1u) << what;
            }
        }
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("[ damaged  ] %d imports finished, %d refused with a message, %lld ms\n", finished, refused,
                static_cast<long long>(ms.count()));
    EXPECT_GT(finished, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace wxr
