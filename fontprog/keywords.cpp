// The keyword table: the key texts of the string table, loaded once.
#include "fontprog/keywords.h"

#include <array>

#include "resources/strings.h"

namespace wxr {

namespace {

constexpr int kFirstKeyword = 8550;
constexpr int kLastKeyword = 8597;

// The keyword table: loaded once from the string table, never changed afterwards.
const std::array<std::string_view, kLastKeyword - kFirstKeyword + 1>& KeywordTable() {
    static const auto table = [] {
        std::array<std::string_view, kLastKeyword - kFirstKeyword + 1> t{};
        for (int n = kFirstKeyword; n <= kLastKeyword; ++n) t[static_cast<std::size_t>(n - kFirstKeyword)] = LoadString(n);
        return t;
    }();
    return table;
}

}  // namespace

int KeywordNumber(std::string_view text) {
    const auto& t = KeywordTable();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (!t[i].empty() && t[i] == text) return kFirstKeyword + static_cast<int>(i);
    return 0;
}

std::string_view Keyword(int stringNumber) {
    if (stringNumber < kFirstKeyword || stringNumber > kLastKeyword) return {};
    return KeywordTable()[static_cast<std::size_t>(stringNumber - kFirstKeyword)];
}

}  // namespace wxr
