/*
 * Turns text grids, one character per pixel, into pictures and returns them by name. SixFrames
 * expands a box grid and a mark grid into a strip of button states, while the arrows and kMore go
 * to FromGrid as they are. The first LoadPicture call builds all five pictures, whatever name it
 * gets. The grids are themselves filled during static initialisation, so LoadPicture is for use
 * after that has finished.
 */
#include "resources/pictures.h"

#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace wxr {
namespace {

using screen::Picture;
using screen::Rgb;

// Colours of the grids: '.' light grey, 'w' white, 'g' grey, 'k' black.
Rgb ColourOf(char c) {
    // Light grey is also the result for any letter not listed, so an 'o', 'i' or 'x' that was not
    // translated first would blend into the background.
    switch (c) {
    case 'w': return screen::kWhite;
    case 'g': return screen::kGrey;
    case 'k': return screen::kBlack;
    default: return screen::kLightGrey;
    }
}

// Pixels are stored row by row from the top. The width comes from the first row alone, so all rows
// must be equally long for the pixel count to be width times height.
Picture FromGrid(const std::vector<std::string>& rows) {
    Picture p;
    p.height = static_cast<int>(rows.size());
    p.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    for (const auto& r : rows)
        for (char c : r) p.pixels.push_back(ColourOf(c));
    return p;
}

// Six frames side by side: unchecked, checked, pressed unchecked, pressed checked,
// disabled unchecked, disabled checked. The box grid holds 'o' for the outline and 'i'
// for the inside; the mark grid 'x' for the mark.
Picture SixFrames(const std::vector<std::string>& box, const std::vector<std::string>& mark) {
    struct Look { char outline, inside, mark; bool marked; };
    // The order here is the order of the frames in the strip. Pressed and disabled frames share
    // the light grey inside; grey outline and mark set the disabled ones apart.
    constexpr std::array<Look, 6> looks{{{'k', 'w', 'k', false},
                                         {'k', 'w', 'k', true},
                                         {'k', '.', 'k', false},
                                         {'k', '.', 'k', true},
                                         {'g', '.', 'g', false},
                                         {'g', '.', 'g', true}}};
    std::vector<std::string> rows(box.size());
    // Each pass appends one whole frame to the right end of every row, so with 13 x 13 grids frame
    // n starts at x = 13n and the strip is 78 x 13.
    for (const Look& look : looks)
        for (std::size_t y = 0; y < box.size(); ++y)
            for (std::size_t x = 0; x < box[y].size(); ++x) {
                char c = box[y][x];
                char out = c == 'o' ? look.outline : c == 'i' ? look.inside : '.';
                // The mark replaces the box pixel under it, and mark must be at least as large as
                // box, since both are read at the same y and x. At row 2, column 10 of the check
                // box, frame 0 gives 'w', frame 1 'k' and frame 5 'g'.
                if (look.marked && mark[y][x] == 'x') out = look.mark;
                rows[y] += out;
            }
    return FromGrid(rows);
}

const std::vector<std::string> kCheckBox = {
    "ooooooooooooo",
    "oiiiiiiiiiiio",
    "oiiiiiiiiiiio",
    "oiiiiiiiiiiio",
    "oiiiiiiiiiiio",
    "oiiiiiiiiiiio",
    "oiiiiiiiiiiio",
    "oiiiiiiiiiiio",
    "oiiiiiiiiiiio",
    "oiiiiiiiiiiio",
    "oiiiiiiiiiiio",
    "oiiiiiiiiiiio",
    "ooooooooooooo",
};
const std::vector<std::string> kCheckMark = {
    ".............",
    ".............",
    "..........x..",
    ".........xx..",
    "........xxx..",
    "..x....xxx...",
    "..xx..xxx....",
    "..xxxxxx.....",
    "...xxxxx.....",
    "....xxx......",
    ".....x.......",
    ".............",
    ".............",
};
const std::vector<std::string> kRadio = {
    "....ooooo....",
    "..ooiiiiioo..",
    ".oiiiiiiiiio.",
    ".oiiiiiiiiio.",
    "oiiiiiiiiiiio",
    "oiiiiiiiiiiio",
    "oiiiiiiiiiiio",
    "oiiiiiiiiiiio",
    "oiiiiiiiiiiio",
    ".oiiiiiiiiio.",
    ".oiiiiiiiiio.",
    "..ooiiiiioo..",
    "....ooooo....",
};
const std::vector<std::string> kRadioDot = {
    ".............",
    ".............",
    ".............",
    ".............",
    ".....xxx.....",
    "....xxxxx....",
    "....xxxxx....",
    "....xxxxx....",
    ".....xxx.....",
    ".............",
    ".............",
    ".............",
    ".............",
};
// This grid holds final colour letters. The arrow fills rows 3 to 7 of 12, so flipped it fills
// rows 4 to 8, one row lower.
const std::vector<std::string> kArrowUp = {
    "...............",
    "...............",
    "...............",
    ".......k.......",
    "......kkk......",
    ".....kkkkk.....",
    "....kkkkkkk....",
    "...kkkkkkkkk...",
    "...............",
    "...............",
    "...............",
    "...............",
};
// Two frames: normal, disabled (grey with a white shadow).
const std::vector<std::string> kMore = {
    "..............................",
    ".k...k...k.........g...g...g..",
    ".kk..kk..kk........gg..gg..gg.",
    ".kkk.kkk.kkk.......ggg.ggg.ggg",
    ".kk..kk..kk........gg.wgg.wgg.",
    ".k...k...k.........g.wwg.wwg.w",
    "....................w...w...w.",
    "..............................",
};

// The braces select the vector's iterator-range constructor, because reverse iterators do not
// convert to strings.
std::vector<std::string> Flipped(std::vector<std::string> rows) { return {rows.rbegin(), rows.rend()}; }

std::string Upper(std::string_view s) {
    std::string r(s);
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

}  // namespace

const screen::Picture* LoadPicture(std::string_view name) {
    static const Picture checkBox = SixFrames(kCheckBox, kCheckMark);
    static const Picture radio = SixFrames(kRadio, kRadioDot);
    static const Picture up = FromGrid(kArrowUp);
    static const Picture down = FromGrid(Flipped(kArrowUp));
    static const Picture more = FromGrid(kMore);
    std::string n = Upper(name);
    // The name is in upper case by now, so the names compared here must be too.
    if (n == "BMP_CHECKBOX") return &checkBox;
    if (n == "BMP_RADIOBUTTON") return &radio;
    if (n == "SCR_BMPT") return &up;
    if (n == "SCR_BMPB") return &down;
    if (n == "MORE") return &more;
    return nullptr;
}

}  // namespace wxr
