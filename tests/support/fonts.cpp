/*
 * Assembles Type 1 sources into font files for tests, and finds the real fonts installed on the
 * machine. Building reports problems as non-fatal test failures and hands back an empty path, so
 * the calling test goes on and has to check the result. The searches treat an absent folder as
 * holding no fonts. Whether a font that is not there fails the test depends on an environment
 * variable, read at each query.
 */
#include "support/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace wxr::test {

namespace fs = std::filesystem;

std::string BuildFont(const TempDir& dir, std::string_view fileName, std::string_view source,
                      const t1asm::Options& options) {
    std::string error;
    std::string bytes = t1asm::Assemble(source, options, &error);
    if (bytes.empty()) {
        ADD_FAILURE() << "assembly failed: " << error;
        return {};
    }
    std::string path = dir.file(fileName);
    if (!WriteFile(path, bytes)) {
        ADD_FAILURE() << "cannot write " << path;
        return {};
    }
    return path;
}

std::string BuildFont(std::string_view source, const t1asm::Options& options) {
    // Created by the first call and destroyed at program exit, so returned paths outlive the
    // calling test. The atomic counter gives each call its own number: a first call with the Pfb
    // form writes font-1.pfb, a second with another form font-2.pfa.
    static TempDir dir;
    static std::atomic<int> counter{0};
    std::string name = "font-" + std::to_string(++counter) +
                       (options.form == t1asm::Form::Pfb ? ".pfb" : ".pfa");
    return BuildFont(dir, name, source, options);
}

std::string SampleFontPath() { return std::string(WXR_BINARY_DIR) + "/sample/WxrSample.pfb"; }
std::string SampleSourcePath() { return std::string(WXR_SOURCE_DIR) + "/resources/sample/WxrSample.t1asm"; }

namespace {

std::vector<std::string> Collect(const std::string& dir, std::string_view ext, bool recursive) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    auto take = [&](const fs::directory_entry& e) {
        // The extension is compared exactly, case and dot included: ".PFB" does not match ".pfb".
        if (e.is_regular_file(ec) && e.path().extension() == ext) out.push_back(e.path().string());
    };
    if (recursive) {
        for (const auto& e : fs::recursive_directory_iterator(dir, ec)) take(e);
    } else {
        for (const auto& e : fs::directory_iterator(dir, ec)) take(e);
    }
    // Directory iteration order is unspecified; sorting keeps the list the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// A file is taken for a Type 1 font program by its first bytes, whatever its name.
bool LooksLikeType1(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    // Only the bytes really read are kept, so a short file is compared without padding and an
    // unreadable one gives an empty string, which matches no prefix.
    const std::string h(head, static_cast<std::size_t>(in.gcount()));
    return h.rfind("\x80\x01", 0) == 0 || h.rfind("%!PS-AdobeFont", 0) == 0 || h.rfind("%!FontType1", 0) == 0;
}

}  // namespace

std::vector<std::string> InstalledType1Fonts(const std::vector<std::string>& roots) {
    std::set<std::string> seen;   // by the file's real path: links to one font count once
    std::vector<std::string> out;
    for (const std::string& root : roots) {
        std::error_code ec;
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            // Kept apart from ec, so a problem with one file skips that file and does not end the
            // walk of the root.
            std::error_code e2;
            if (!it->is_regular_file(e2)) continue;
            const std::string real = fs::canonical(it->path(), e2).string();
            // The seen test comes before the content test, so a font reached again through a link
            // is not opened a second time.
            if (e2 || seen.count(real) || !LooksLikeType1(it->path())) continue;
            seen.insert(real);
            out.push_back(real);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> InstalledFilesEndingIn(const std::vector<std::string>& extensions) {
    std::set<std::string> found;
    for (const char* root : {"/usr/share/fonts", "/usr/share/texmf", "/usr/share/texlive"}) {
        std::error_code ec;
        // Directory links are followed here, unlike in InstalledType1Fonts, so one file can turn
        // up under several paths; the set of real paths merges them and also supplies the sorted
        // order.
        fs::recursive_directory_iterator it(root, fs::directory_options::follow_directory_symlink, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            std::string ext = it->path().extension().string();
            // The cast to unsigned char matters because tolower is undefined for negative values.
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
            if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
            std::error_code e2;
            if (!it->is_regular_file(e2)) continue;
            found.insert(fs::canonical(it->path(), e2).string());
        }
    }
    return {found.begin(), found.end()};
}

std::vector<std::string> UrwFonts() { return Collect("/usr/share/fonts/type1/urw-base35", ".t1", false); }
std::vector<std::string> LmodernFonts() {
    return Collect("/usr/share/texmf/fonts/type1/public/lm", ".pfb", false);
}
std::vector<std::string> AmsFonts() {
    return Collect("/usr/share/texlive/texmf-dist/fonts/type1/public/amsfonts", ".pfb", true);
}

std::vector<std::string> RecommendedFonts() {
    return Collect("/usr/share/fonts/type1/texlive-fonts-recommended", ".pfb", false);
}

std::string AfmFor(const std::string& fontPath) {
    fs::path p(fontPath);
    std::error_code ec;
    fs::path beside = p;
    beside.replace_extension(".afm");
    if (fs::exists(beside, ec)) return beside.string();
    const std::string amsAfm = "/usr/share/texlive/texmf-dist/fonts/afm/public/amsfonts";
    if (fontPath.find("/amsfonts/") != std::string::npos && fs::is_directory(amsAfm, ec)) {
        // For example, .../amsfonts/cm/cmr10.pfb looks for cmr10.afm at any depth of the tree, and
        // the first match wins.
        std::string want = p.stem().string() + ".afm";
        for (const auto& e : fs::recursive_directory_iterator(amsAfm, ec))
            if (e.path().filename() == want) return e.path().string();
    }
    return {};
}

bool RequireFonts() {
    const char* v = std::getenv("WXR_REQUIRE_FONTS");
    // Unset, empty or any value other than exactly "1" means not required.
    return v && std::string_view(v) == "1";
}

bool NeedFont(const std::string& path) {
    if (FileExists(path)) return true;
    if (RequireFonts()) ADD_FAILURE() << "font missing: " << path;
    return false;
}

}  // namespace wxr::test
