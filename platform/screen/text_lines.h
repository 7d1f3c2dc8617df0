// Breaking a text into the lines of a width, as the dialogs draw and measure their
// wrapped texts: after a run of blanks (dropped at the line's end), after a "/" (a path
// breaks between its names, so that its last name shows), at a line break, and inside
// a word wider than the whole line between two characters. Header-only: the dialogs
// measure with it and the screen module draws with it.
#pragma once

#include <string_view>
#include <vector>

namespace wxr::screen {

namespace text_lines_detail {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

inline std::string_view TrimEnd(std::string_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace text_lines_detail

// The lines of text at most width wide, measured by width(std::string_view) -> int; a
// line holds at least one character, so a width narrower than a character still ends.
template <typename Measure>
std::vector<std::string_view> BreakTextLines(std::string_view text, int width, Measure&& measure) {
    using namespace text_lines_detail;
    std::vector<std::string_view> lines;
    std::size_t pos = 0, n = text.size();
    while (pos < n) {
        const std::size_t start = pos;
        std::size_t fit = start;   // the end of what fits so far, at a break
        bool hard = false;         // the line ends at a line break
        for (std::size_t i = start; i < n;) {
            // The next piece: up to and with a "/", or with the blanks after a word.
            std::size_t e = i;
            while (e < n && text[e] != '\n' && text[e] != '/' && !IsBlank(text[e])) ++e;
            if (e < n && text[e] == '/') ++e;
            while (e < n && IsBlank(text[e])) ++e;
            if (e == i && text[e] == '\n') {
                hard = true;
                break;
            }
            if (measure(TrimEnd(text.substr(start, e - start))) > width) break;
            fit = i = e;
            if (i < n && text[i] == '\n') {
                hard = true;
                break;
            }
        }
        if (fit == start && !hard) {
            // Even the first word is too wide: as many characters as fit, one at least.
            std::size_t k = start + 1;
            while (k < n && !StartsCharacter(text[k])) ++k;
            fit = k;
            while (k < n && text[k] != '\n' && !IsBlank(text[k])) {
                std::size_t next = k + 1;
                while (next < n && !StartsCharacter(text[next])) ++next;
                if (measure(text.substr(start, next - start)) > width) break;
                fit = k = next;
            }
        }
        lines.push_back(TrimEnd(text.substr(start, fit - start)));
        pos = fit;
        if (pos < n && text[pos] == '\n') ++pos;
        else if (!hard)
            while (pos < n && IsBlank(text[pos])) ++pos;
    }
    return lines;
}

}  // namespace wxr::screen
