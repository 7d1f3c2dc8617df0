// Encryption and decryption of whole texts for building and reading test fonts: eexec
// (key 55665) and charstrings (4330), on the import's own cipher step. Header only, so that
// the fuzz targets can use it without the test library. FreeType reads the fonts the tests
// build, so a fault in the step would not hide behind its use on both sides.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/type1_cipher.h"

namespace wxr::test {

using wxr::kCharstringKey;
using wxr::kEexecKey;

inline std::string Encrypt(std::string_view plain, std::uint16_t key = kEexecKey) {
    std::string out(plain.size(), '\0');
    std::uint16_t r = key;
    for (std::size_t i = 0; i < plain.size(); ++i)
        out[i] = static_cast<char>(EncryptByte(static_cast<std::uint8_t>(plain[i]), r));
    return out;
}

inline std::string Decrypt(std::string_view cipher, std::uint16_t key = kEexecKey) {
    std::string out(cipher.size(), '\0');
    std::uint16_t r = key;
    for (std::size_t i = 0; i < cipher.size(); ++i)
        out[i] = static_cast<char>(DecryptByte(static_cast<std::uint8_t>(cipher[i]), r));
    return out;
}

}  // namespace wxr::test
