// The in-place decryption of a run against the cipher's byte step: every length around the
// run's blocks of eight and its tails, several start keys, and a long run taken in pieces
// of uneven lengths, each piece going on with the key the one before it left.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "model/type1_cipher.h"

namespace wxr {
namespace {

std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(gen() & 0xFF);
    return v;
}

// The bytes and the key after them, one byte at a time.
std::uint16_t StepByStep(std::vector<std::uint8_t>& bytes, std::uint16_t key) {
    for (auto& b : bytes) b = DecryptByte(b, key);
    return key;
}

TEST(CipherRun, EveryLengthAndKeyAsTheByteStep) {
    for (std::uint16_t key : {kEexecKey, kCharstringKey, std::uint16_t{0}, std::uint16_t{0xFFFF}, std::uint16_t{0x8001}}) {
        for (std::size_t n = 0; n <= 70; ++n) {
            std::vector<std::uint8_t> run = RandomBytes(n, static_cast<unsigned>(n * 131 + key));
            std::vector<std::uint8_t> expected = run;
            const std::uint16_t expectedKey = StepByStep(expected, key);
            const std::uint16_t gotKey = DecryptInPlace(run.data(), run.size(), key);
            EXPECT_EQ(run, expected) << "length " << n << ", key " << key;
            EXPECT_EQ(gotKey, expectedKey) << "length " << n << ", key " << key;
        }
    }
}

TEST(CipherRun, PiecesGoOnWithTheKeyLeft) {
    std::vector<std::uint8_t> run = RandomBytes(20000, 7);
    std::vector<std::uint8_t> expected = run;
    const std::uint16_t expectedKey = StepByStep(expected, kEexecKey);
    std::mt19937 gen(11);
    std::uint16_t key = kEexecKey;
    for (std::size_t at = 0; at < run.size();) {
        const std::size_t n = std::min<std::size_t>(gen() % 53, run.size() - at);
        key = DecryptInPlace(run.data() + at, n, key);
        at += n;
    }
    EXPECT_EQ(run, expected);
    EXPECT_EQ(key, expectedKey);
}

// Bytes that give the extremes of each term: all zeros and all 0xFF.
TEST(CipherRun, UniformBytes) {
    for (std::uint8_t fill : {std::uint8_t{0}, std::uint8_t{0xFF}}) {
        std::vector<std::uint8_t> run(100, fill);
        std::vector<std::uint8_t> expected = run;
        const std::uint16_t expectedKey = StepByStep(expected, kCharstringKey);
        EXPECT_EQ(DecryptInPlace(run.data(), run.size(), kCharstringKey), expectedKey);
        EXPECT_EQ(run, expected);
    }
}

// Each way of decrypting a run, sixteen bytes a step and (where the processor has it)
// thirty-two, in place and into bytes of their own, over lengths around their blocks and
// tails and runs of several blocks.
TEST(CipherRun, EachVectorWidthAsTheByteStep) {
    using Decrypt = std::uint16_t (*)(const std::uint8_t*, std::uint8_t*, std::size_t, std::uint16_t);
    std::vector<std::pair<const char*, Decrypt>> ways = {{"16", &cipher::DecryptBlocks16}, {"any", &DecryptCopy}};
#if defined(WXR_CIPHER_AVX2)
    if (cipher::HasAvx2()) ways.push_back({"32", &cipher::DecryptBlocks32});
#endif
    for (const auto& [width, decrypt] : ways) {
        for (std::uint16_t key : {kEexecKey, kCharstringKey, std::uint16_t{0}, std::uint16_t{0xFFFF}, std::uint16_t{0x1234}}) {
            for (std::size_t n : {0, 1, 2, 7, 8, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 95, 96, 97, 200, 4099}) {
                const std::vector<std::uint8_t> cipherText = RandomBytes(n, static_cast<unsigned>(n * 7 + key));
                std::vector<std::uint8_t> expected = cipherText;
                const std::uint16_t expectedKey = StepByStep(expected, key);
                std::vector<std::uint8_t> run = cipherText;
                EXPECT_EQ(decrypt(run.data(), run.data(), run.size(), key), expectedKey) << width << ": length " << n << ", key " << key;
                EXPECT_EQ(run, expected) << width << " in place: length " << n << ", key " << key;
                std::vector<std::uint8_t> apart(n + 1, 0xEE);   // one byte past the run stays
                EXPECT_EQ(decrypt(cipherText.data(), apart.data(), n, key), expectedKey) << width << ": length " << n;
                EXPECT_EQ(std::vector<std::uint8_t>(apart.begin(), apart.begin() + static_cast<std::ptrdiff_t>(n)), expected)
                    << width << " apart: length " << n << ", key " << key;
                EXPECT_EQ(apart[n], 0xEE) << width << ": length " << n;
            }
        }
    }
}

}  // namespace
}  // namespace wxr
