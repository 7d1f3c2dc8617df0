// Building test fonts with the assembler, and the installed real-font corpus.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"
#include "tools/t1asm/t1asm.h"

namespace wxr::test {

// Assembles source and writes it to dir/fileName; returns the path. An assembly error is a
// test failure (ADD_FAILURE) and gives an empty path.
std::string BuildFont(const TempDir& dir, std::string_view fileName, std::string_view source,
                      const t1asm::Options& options = {});
// The same into a directory that lives as long as the test program; the file name is
// made unique ("font-N.pfb" / ".pfa" by form).
std::string BuildFont(std::string_view source, const t1asm::Options& options = {});

// The bundled sample font, assembled by the build (build/sample/WxrSample.pfb), and its source.
std::string SampleFontPath();
std::string SampleSourcePath();

// The real fonts installed on the system, sorted by path; empty when none are installed.
std::vector<std::string> UrwFonts();       // /usr/share/fonts/type1/urw-base35/*.t1
std::vector<std::string> LmodernFonts();   // /usr/share/texmf/fonts/type1/public/lm/*.pfb
std::vector<std::string> AmsFonts();       // texlive amsfonts *.pfb (all subfolders)
std::vector<std::string> RecommendedFonts();  // texlive-fonts-recommended *.pfb (pcr, bch, put)
// Every Type 1 font program under the folders (by default /usr/share/fonts, /usr/share/texmf and
// /usr/share/texlive), found by its first bytes whatever its name, each file once by its real
// path, sorted.
std::vector<std::string> InstalledType1Fonts(
    const std::vector<std::string>& roots = {"/usr/share/fonts", "/usr/share/texmf", "/usr/share/texlive"});
// Every regular file under /usr/share/fonts, /usr/share/texmf and /usr/share/texlive (links
// followed) whose name ends in one of the extensions (lower case, with the dot; the name's
// case does not matter), each file once by its real path, sorted.
std::vector<std::string> InstalledFilesEndingIn(const std::vector<std::string>& extensions);
// The AFM beside a urw font, or in the texlive AFM tree for amsfonts; empty when none.
std::string AfmFor(const std::string& fontPath);
// WXR_REQUIRE_FONTS=1: a missing corpus is a failure, not a skip.
bool RequireFonts();
// Whether the font file is there; when not, under WXR_REQUIRE_FONTS=1 also a test failure.
bool NeedFont(const std::string& path);

}  // namespace wxr::test

// In a test body: skips (or fails under WXR_REQUIRE_FONTS=1) when the list is empty.
#define WXR_NEED_FONTS(list, what)                                                  \
    do {                                                                            \
        if ((list).empty()) {                                                       \
            if (::wxr::test::RequireFonts()) FAIL() << "fonts missing: " << (what); \
            GTEST_SKIP() << "fonts not installed: " << (what);                      \
        }                                                                           \
    } while (0)
// In a test body: skips (or fails under WXR_REQUIRE_FONTS=1) when the program is not on PATH.
#define WXR_NEED_PROGRAM(name)                                                                  \
    do {                                                                                        \
        if (!::wxr::test::HaveProgram(name)) {                                                  \
            if (::wxr::test::RequireFonts()) FAIL() << "program missing: " << (name);           \
            GTEST_SKIP() << "program not installed: " << (name);                                \
        }                                                                                       \
    } while (0)
