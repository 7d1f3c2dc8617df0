// Pattern matching of the file list.
#include "ui/file_pattern.h"

#include <cctype>

namespace wxr {

namespace {

// The cast matters: tolower is undefined for negative values, which a plain char above 127 can be.
char Low(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Glob match with one remembered "*" to back up to: linear in practice, never recursive.
bool MatchOne(std::string_view name, std::string_view pat) {
    // "*.*" needs this shortcut, since the loop below would demand a dot in the name.
    if (pat == "*" || pat == "*.*") return true;
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pat.size() && (pat[p] == '?' || (pat[p] != '*' && Low(pat[p]) == Low(name[n])))) {
            ++n;
            ++p;
        } else if (p < pat.size() && pat[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // Lets the star take one more character and tries again. "aab" against "*ab" fails at
            // the second "a", restarts there and matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    // Anything but stars left over means that the name was too short.
    return p == pat.size();
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view patterns) {
    // The list ends at the first space: "*.pfb;*.pfa files" is read as "*.pfb;*.pfa".
    patterns = patterns.substr(0, patterns.find(' '));
    while (!patterns.empty()) {
        auto semi = patterns.find(';');
        std::string_view one = patterns.substr(0, semi);
        patterns = semi == std::string_view::npos ? std::string_view{} : patterns.substr(semi + 1);
        if (!one.empty() && MatchOne(name, one)) return true;
    }
    return false;
}

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

}  // namespace wxr
