#include "resources/file_dialog_pictures.h"
#include "model/text.h"

#include <cctype>
#include <string>
#include <vector>

namespace wxr {
namespace {

using screen::Picture;
using screen::Rgb;

// '-' is the transparent blue; the rest name the colours of the art.
Rgb ColourOf(char c) {
    switch (c) {
    case '-': return kTransparentBlue;
    case 'k': return {0, 0, 0};
    case 'g': return {128, 128, 128};
    case '.': return {192, 192, 192};
    case 'w': return {255, 255, 255};
    case 'y': return {255, 255, 0};
    case 'o': return {128, 128, 0};
    case 'G': return {0, 192, 0};
    case 'r': return {192, 0, 0};
    case 'c': return {0, 255, 255};
    case 'n': return {0, 0, 128};
    default: return {255, 0, 255};   // a visible fault in the art
    }
}

Picture Stack(const std::vector<std::vector<std::string>>& frames) {
    Picture p;
    p.width = static_cast<int>(frames[0][0].size());
    for (const auto& f : frames)
        for (const auto& row : f) {
            for (std::size_t x = 0; x < static_cast<std::size_t>(p.width); ++x)
                p.pixels.push_back(ColourOf(x < row.size() ? row[x] : '-'));
            ++p.height;
        }
    return p;
}

// The grids are made only when a dialog first asks for a picture: a program that shows
// no file dialog pays nothing for them at start.
// 18 x 12 each.
std::vector<std::vector<std::string>> DriveFrames() {
    return {
    {   // removable: a memory stick
        "------------------",
        "------------------",
        "-kkkkkkkkkkkkk----",
        "-k...........kkkkk",
        "-k.nnnnnnnnn.kwwwk",
        "-k.nnnnnnnnn.kgwgk",
        "-k.nnnnnnnnn.kgwgk",
        "-k.nnnnnnnnn.kwwwk",
        "-k...........kkkkk",
        "-kkkkkkkkkkkkk----",
        "------------------",
        "------------------",
    },
    {   // fixed: a disk box with its light
        "------------------",
        "------------------",
        "-----kkkkkkkkkkkk-",
        "----kwwwwwwwwwwk.k",
        "---kwwwwwwwwwwk..k",
        "--kkkkkkkkkkkk...k",
        "--k..........k..k-",
        "--k.GG.......k.k--",
        "--k..........kk---",
        "--kkkkkkkkkkkk----",
        "------------------",
        "------------------",
    },
    {   // network: a disk box on a cable
        "------------------",
        "-----kkkkkkkkkkkk-",
        "----kwwwwwwwwwwk.k",
        "---kkkkkkkkkkkk..k",
        "---k..........k.k-",
        "---k.GG.......kk--",
        "---kkkkkkkkkkkk---",
        "---------kk-------",
        "---------kk-------",
        "-kkkkkkkkkkkkkkkk-",
        "-kkkkkkkkkkkkkkkk-",
        "------------------",
    },
    {   // CD-ROM: a disc
        "------kkkkkk------",
        "----kkwwwwcckk----",
        "---kwwwwwwwcccck--",
        "--kwwwwwwwwwccc.k-",
        "--kwwwwwkkwwwww.k-",
        "--kccwwk--kwww..k-",
        "--kcccwk--kww...k-",
        "--kccccwkkw.....k-",
        "--kcccc.........k-",
        "---kcc.........k--",
        "----kk......kkk---",
        "------kkkkkk------",
    },
    {   // RAM disk: a memory chip
        "------------------",
        "---k-k-k-k-k-k----",
        "---k-k-k-k-k-k----",
        "-kkkkkkkkkkkkkkk--",
        "-knnnnnnnnnnnnnk--",
        "-knwnnnnnnnnnnnk--",
        "-knnnnnnnnnnnnnk--",
        "-kkkkkkkkkkkkkkk--",
        "---k-k-k-k-k-k----",
        "---k-k-k-k-k-k----",
        "------------------",
        "------------------",
    },
    };
}

// 16 x 12 each.
std::vector<std::vector<std::string>> FolderFrames() {
    return {
    {   // a subdirectory: a closed folder
        "----------------",
        "--kkkkk---------",
        "-kyyyyyk--------",
        "-kkkkkkkkkkkkk--",
        "-kyyyyyyyyyyyk--",
        "-kyyyyyyyyyyyk--",
        "-kyyyyyyyyyyyk--",
        "-kyyyyyyyyyyyk--",
        "-kyyyyyyyyyyyk--",
        "-koooooooooook--",
        "-kkkkkkkkkkkkk--",
        "----------------",
    },
    {   // an ancestor: an open folder
        "----------------",
        "--kkkkk---------",
        "-kyyyyyk--------",
        "-kyyyyyykkkkkk--",
        "-kyykkkkkkkkkkkk",
        "-kyykyyyyyyyyyk-",
        "-kykyyyyyyyyyk--",
        "-kykyyyyyyyyyk--",
        "-kkyyyyyyyyyk---",
        "-kkyyyyyyyyyk---",
        "-kkkkkkkkkkkk---",
        "----------------",
    },
    {   // the current directory: an open folder with a sheet in it
        "----------------",
        "--kkkkk---------",
        "-kyyyyyk-kkkk---",
        "-kyyyyyykwwwwk--",
        "-kyykkkkkkkkkkkk",
        "-kyykyyyyyyyyyk-",
        "-kykyyyyyyyyyk--",
        "-kykyyrryyyyyk--",
        "-kkyyyrryyyyk---",
        "-kkyyyyyyyyyk---",
        "-kkkkkkkkkkkk---",
        "----------------",
    },
    };
}

}  // namespace

const screen::Picture* LoadFileDialogPicture(std::string_view name) {
    static const Picture drives = Stack(DriveFrames());
    static const Picture folders = Stack(FolderFrames());
    if (SameNoCase(name, "FILEDIALOG_DRIVES")) return &drives;
    if (SameNoCase(name, "FILEDIALOG_FOLDERS")) return &folders;
    return nullptr;
}

}  // namespace wxr
