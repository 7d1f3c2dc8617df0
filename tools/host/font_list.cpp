/*
 * Turns the operands of a session into one flat list of font paths, in operand order. An operand
 * that is not a directory is passed through unchecked, so a missing file stays in the list. A
 * directory is replaced in place by what ListDirectory appends to the same vector. Its unreadable
 * flag keeps ListFonts from also calling a directory empty when it could not be listed.
 */
#include "tools/host/font_list.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace wxr::host {
namespace {

namespace fs = std::filesystem;

void ListDirectory(const std::string& dir, bool recursive, std::vector<std::string>& out, bool& unreadable) {
    std::error_code ec;
    std::vector<std::pair<std::string, bool>> entries;   // name, is a directory
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // is_directory follows links, so links are excluded by hand: a link back to a parent would
        // otherwise recurse without end. A link to a regular font file still counts.
        const bool isDir = it->is_directory(typeError) && !it->is_symlink(typeError);
        const bool isFile = it->is_regular_file(typeError);
        const std::string name = it->path().filename().string();
        if (isDir ? recursive : isFile && HasType1Extension(name)) entries.emplace_back(name, isDir);
    }
    if (ec) {
        std::fprintf(stderr, "wxr-host: cannot list %s: %s\n", dir.c_str(), ec.message().c_str());
        unreadable = true;
        return;
    }
    // Directory order is arbitrary, hence the sort. Subdirectories take their place among the
    // files: a.pfb, b/x.pfb, c.pfb.
    std::sort(entries.begin(), entries.end());
    const std::string base = dir.back() == '/' ? dir : dir + "/";
    for (const auto& [name, isDir] : entries) {
        if (isDir) ListDirectory(base + name, recursive, out, unreadable);
        else out.push_back(base + name);
    }
}

}  // namespace

bool HasType1Extension(const std::string& name) {
    std::size_t dot = name.rfind('.');
    // A name such as ".pfb" is a hidden file without an extension.
    if (dot == std::string::npos || dot == 0) return false;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "pfb" || ext == "pfa" || ext == "t1";
}

std::vector<std::string> ListFonts(const std::vector<std::string>& operands, bool recursive) {
    std::vector<std::string> fonts;
    for (const auto& op : operands) {
        std::error_code ec;
        if (!fs::is_directory(op, ec)) {
            fonts.push_back(op);
            continue;
        }
        const std::size_t before = fonts.size();
        bool unreadable = false;
        ListDirectory(op, recursive, fonts, unreadable);
        if (fonts.size() == before && !unreadable)
            std::fprintf(stderr, "wxr-host: %s holds no Type 1 font (.pfb, .pfa, .t1)%s\n", op.c_str(),
                         recursive ? "" : "; -r looks in its subdirectories too");
    }
    return fonts;
}

}  // namespace wxr::host
