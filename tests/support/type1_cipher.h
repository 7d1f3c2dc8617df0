// The Type 1 cipher written out from the published rule, for building and reading test
// fonts apart from the import's own decryption: eexec (key 55665) and charstrings (4330).
// Header only, so that the fuzz targets can use it without the test library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wxr::test {

inline constexpr std::uint16_t kEexecKey = 55665;
inline constexpr std::uint16_t kCharstringKey = 4330;

inline std::string Encrypt(std::string_view plain, std::uint16_t key = kEexecKey) {
    std::string out(plain.size(), '\0');
    std::uint16_t r = key;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(plain[i]) ^ (r >> 8));
        out[i] = static_cast<char>(c);
        r = static_cast<std::uint16_t>((std::uint32_t{c} + r) * 52845u + 22719u);
    }
    return out;
}

inline std::string Decrypt(std::string_view cipher, std::uint16_t key = kEexecKey) {
    std::string out(cipher.size(), '\0');
    std::uint16_t r = key;
    for (std::size_t i = 0; i < cipher.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(cipher[i]);
        out[i] = static_cast<char>(c ^ (r >> 8));
        r = static_cast<std::uint16_t>((std::uint32_t{c} + r) * 52845u + 22719u);
    }
    return out;
}

}  // namespace wxr::test
