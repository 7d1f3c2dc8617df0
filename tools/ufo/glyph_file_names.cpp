/*
 * Turns glyph names into file names that stay distinct on file systems that ignore case. take()
 * rewrites the name byte by byte, guards reserved parts between dots, cuts the result to length
 * and claims it in taken_; if it is already claimed, numbered forms are tried. The result depends
 * on earlier calls, so one object has to serve all glyphs of a directory.
 */
#include "tools/ufo/glyph_file_names.h"

#include <array>
#include <cstdio>

namespace wxr::ufo {

namespace {

constexpr std::string_view kSuffix = ".glif";
constexpr std::size_t kMaxLength = 255;

bool Illegal(unsigned char c) {
    if (c < 0x20 || c == 0x7F) return true;
    constexpr std::string_view kIllegal = "\"*+/:<>?[\\]|";
    return kIllegal.find(static_cast<char>(c)) != std::string_view::npos;
}

// Changes ASCII letters only, whatever the locale, so the bytes of other UTF-8 characters stay as
// they are.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool Reserved(std::string_view part) {
    static constexpr std::array<std::string_view, 23> kReserved = {
        "con", "prn", "aux", "clock$", "nul", "com1", "com2", "com3", "com4", "com5", "com6", "com7",
        "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};
    const std::string l = Lower(part);
    for (std::string_view r : kReserved)
        if (l == r) return true;
    return l.size() == 2 && l[1] == ':' && l[0] >= 'a' && l[0] <= 'z';
}

// Cuts a UTF-8 text to at most max bytes without splitting a character.
std::string CutUtf8(std::string s, std::size_t max) {
    if (s.size() <= max) return s;
    // s is longer than max here, so s[n] exists. If it is a continuation byte, the cut would fall
    // inside a character, and n moves back to that character's first byte.
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
    return s;
}

}  // namespace

std::string GlyphFileNames::take(std::string_view glyphName) {
    std::string name;
    for (std::size_t i = 0; i < glyphName.size(); ++i) {
        const auto c = static_cast<unsigned char>(glyphName[i]);
        if (i == 0 && c == '.') {
            name += '_';
        } else if (Illegal(c)) {
            name += '_';
        } else {
            name += static_cast<char>(c);
            if (c >= 'A' && c <= 'Z') name += '_';
        }
    }
    // Each part between dots that an old system reserves as a device name gets "_" before it.
    std::string checked;
    // A.con arrives here as A_.con; its parts are A_ and con, so it leaves as A_._con.
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = name.find('.', start);
        std::string part = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (Reserved(part)) checked += '_';
        checked += part;
        if (dot == std::string::npos) break;
        checked += '.';
        start = dot + 1;
    }
    // Leaves 250 bytes for the name, which with the suffix makes 255.
    const std::string base = CutUtf8(checked, kMaxLength - kSuffix.size());
    std::string file = base + std::string(kSuffix);
    if (taken_.insert(Lower(file)).second) return file;
    // Taken: a number of fifteen digits after the name, cut to leave room for it.
    const std::string shorter = CutUtf8(checked, kMaxLength - kSuffix.size() - 15);
    // The names * and ? both become _, so the second one gets _000000000000001.glif. At most 235
    // bytes of name, fifteen digits and the suffix make 255 again.
    for (unsigned long long n = 1; n < 1000000000000000ULL; ++n) {
        char digits[24];
        std::snprintf(digits, sizeof digits, "%015llu", n);
        file = shorter + digits + std::string(kSuffix);
        if (taken_.insert(Lower(file)).second) return file;
    }
    return {};
}

}  // namespace wxr::ufo
