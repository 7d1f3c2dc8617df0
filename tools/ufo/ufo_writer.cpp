/*
 * Writes a font as a UFO directory without showing a half-written one at the target path. WriteUfo
 * reads the exchange file into a Font, checks the target with Look, has WriteTree fill a temporary
 * directory beside it, checks again and moves the result into place. In WriteTree the glyph files
 * come first, because that loop sets the fileName that ContentsText reads later. Functions such as
 * MetaInfo and LibText return the text of one property list, which WriteFile stores.
 */
#include "tools/ufo/ufo_writer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "tools/ufo/exchange_font.h"
#include "tools/ufo/glif_writer.h"
#include "tools/ufo/glyph_file_names.h"
#include "tools/ufo/plist_writer.h"

namespace wxr::ufo {

namespace fs = std::filesystem;

namespace {

bool WriteFile(const std::string& path, const std::string& text, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose can change errno, so the value left by fwrite is kept for the message.
    const int saved = errno;
    // fclose stands first so that it runs even after a short write. It also flushes the buffer, so
    // a full disk may show up only here.
    if (std::fclose(f) != 0 || !ok) {
        error = "cannot write " + path + ": " + std::strerror(ok ? errno : saved);
        return false;
    }
    return true;
}

std::string MetaInfo() {
    PlistWriter w;
    w.beginDict();
    w.key("creator");
    w.string("org.wxr");
    w.key("formatVersion");
    w.integer(3);
    w.endDict();
    return w.finish();
}

std::string LayerContents() {
    PlistWriter w;
    // A list of layers with one pair in it: layer name, then directory. The directory has to be
    // the one WriteTree creates.
    w.beginArray();
    w.beginArray();
    w.string("public.default");
    w.string("glyphs");
    w.endArray();
    w.endArray();
    return w.finish();
}

// The style: the full name after the family name, else the weight.
std::string StyleName(const FontInfo& i) {
    // Full name Test Sans Bold Italic with family Test Sans leaves Bold Italic, once the leading
    // space is skipped. If nothing but spaces and hyphens is left, the weight decides.
    if (i.fullName && i.familyName && i.fullName->rfind(*i.familyName, 0) == 0) {
        std::string rest = i.fullName->substr(i.familyName->size());
        const std::size_t first = rest.find_first_not_of(" -");
        if (first != std::string::npos) return rest.substr(first);
    }
    if (i.weight) return *i.weight;
    return "Regular";
}

std::string FontInfoText(const FontInfo& i) {
    PlistWriter w;
    w.beginDict();
    // A value the exchange file did not give leaves its key out altogether; no default is written.
    auto text = [&](const char* key, const std::optional<std::string>& v) {
        if (v) {
            w.key(key);
            w.string(*v);
        }
    };
    auto number = [&](const char* key, const auto& v) {
        if (v) {
            w.key(key);
            // The int values fit a double exactly, and real() writes whole numbers as integers
            // again.
            w.real(static_cast<double>(*v));
        }
    };
    auto flag = [&](const char* key, const std::optional<bool>& v) {
        if (v) {
            w.key(key);
            w.boolean(*v);
        }
    };
    // A list the UFO bounds: blue zones in pairs, at most max values.
    auto list = [&](const char* key, const auto& v, std::size_t max, bool pairs) {
        // With max 14 and pairs set, 15 values give 14 and 7 values give 6; a single value gives
        // none, and the key is left out.
        std::size_t n = std::min(v.size(), max);
        if (pairs) n -= n % 2;
        if (n == 0) return;
        w.key(key);
        w.beginArray();
        for (std::size_t k = 0; k < n; ++k) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v[k])>, float>)
                w.realF(v[k]);
            else
                w.integer(v[k]);
        }
        w.endArray();
    };
    text("familyName", i.familyName);
    w.key("styleName");
    w.string(StyleName(i));
    text("copyright", i.notice);
    number("unitsPerEm", i.unitsPerEm);
    number("versionMajor", i.versionMajor);
    number("versionMinor", i.versionMinor);
    text("openTypeNameVersion", i.version);
    number("ascender", i.ascender);
    number("descender", i.descender);
    number("capHeight", i.capHeight);
    number("xHeight", i.xHeight);
    if (i.italicAngle) {
        w.key("italicAngle");
        w.realF(*i.italicAngle);
    }
    text("postscriptFontName", i.fontName);
    text("postscriptFullName", i.fullName);
    text("postscriptWeightName", i.weight);
    number("postscriptUniqueID", i.uniqueId);
    number("postscriptUnderlinePosition", i.underlinePosition);
    number("postscriptUnderlineThickness", i.underlineThickness);
    flag("postscriptIsFixedPitch", i.fixedPitch);
    flag("postscriptForceBold", i.forceBold);
    list("postscriptBlueValues", i.blueValues, 14, true);
    list("postscriptOtherBlues", i.otherBlues, 10, true);
    list("postscriptFamilyBlues", i.familyBlues, 14, true);
    list("postscriptFamilyOtherBlues", i.familyOtherBlues, 10, true);
    if (i.blueScale) {
        w.key("postscriptBlueScale");
        w.realF(*i.blueScale);
    }
    number("postscriptBlueShift", i.blueShift);
    number("postscriptBlueFuzz", i.blueFuzz);
    list("postscriptStemSnapH", i.stemSnapH, 12, false);
    list("postscriptStemSnapV", i.stemSnapV, 12, false);
    w.endDict();
    return w.finish();
}

// Needs fileName set on the glyphs, which WriteTree does before it calls this.
std::string ContentsText(const Font& font) {
    PlistWriter w;
    w.beginDict();
    for (const Glyph& g : font.glyphs) {
        w.key(g.name);
        w.string(g.fileName);
    }
    w.endDict();
    return w.finish();
}

// Kerning by first glyph, then second; of a pair given twice the first amount is kept.
std::string KerningText(const Font& font, std::vector<std::string>& warnings) {
    // Sorted maps make the output independent of the order of the kern records, apart from pairs
    // given twice.
    std::map<std::string, std::map<std::string, int>> byFirst;
    // Counts the surplus entries: a pair given three times adds 2.
    long repeated = 0;
    for (const KernPair& k : font.kerning)
        if (!byFirst[k.first].emplace(k.second, k.amount).second) ++repeated;
    if (repeated > 0) warnings.push_back(std::to_string(repeated) + " kern pairs given twice: the first amount is kept");
    PlistWriter w;
    w.beginDict();
    for (const auto& [first, seconds] : byFirst) {
        w.key(first);
        w.beginDict();
        for (const auto& [second, amount] : seconds) {
            w.key(second);
            w.integer(amount);
        }
        w.endDict();
    }
    w.endDict();
    return w.finish();
}

std::string LibText(const Font& font) {
    PlistWriter w;
    w.beginDict();
    w.key("public.glyphOrder");
    w.beginArray();
    for (const Glyph& g : font.glyphs) w.string(g.name);
    w.endArray();
    // Found out beforehand, so that no empty dict is written when no glyph has a postscriptName.
    bool renamed = false;
    for (const Glyph& g : font.glyphs) renamed = renamed || !g.postscriptName.empty();
    if (renamed) {
        w.key("public.postscriptNames");
        w.beginDict();
        for (const Glyph& g : font.glyphs)
            if (!g.postscriptName.empty()) {
                w.key(g.name);
                w.string(g.postscriptName);
            }
        w.endDict();
    }
    w.endDict();
    return w.finish();
}

// dir must be a fresh directory, as mkdir fails if glyphs already exists in it. The font is not
// const because fileName is filled in here.
bool WriteTree(const std::string& dir, Font& font, std::string& error, std::vector<std::string>& warnings) {
    const std::string glyphs = dir + "/glyphs";
    if (::mkdir(glyphs.c_str(), 0777) != 0) {
        error = "cannot create " + glyphs + ": " + std::strerror(errno);
        return false;
    }
    GlyphFileNames names;
    for (Glyph& g : font.glyphs) {
        g.fileName = names.take(g.name);
        if (!WriteFile(glyphs + "/" + g.fileName, GlifText(g, font), error)) return false;
    }
    // The chain stops at the first failure, with its message in error. Each text is made when its
    // turn comes, so the kerning warning is added only if kerning.plist is reached.
    return WriteFile(dir + "/metainfo.plist", MetaInfo(), error) &&
           WriteFile(dir + "/fontinfo.plist", FontInfoText(font.info), error) &&
           WriteFile(dir + "/layercontents.plist", LayerContents(), error) &&
           WriteFile(glyphs + "/contents.plist", ContentsText(font), error) &&
           (font.kerning.empty() || WriteFile(dir + "/kerning.plist", KerningText(font, warnings), error)) &&
           WriteFile(dir + "/lib.plist", LibText(font), error);
}

// What stands at the UFO's place: nothing, something to replace, or something refused.
enum class Place { Free, Replace, Refused };

Place Look(const std::string& out, std::string& error) {
    struct stat st{};
    // lstat does not follow a symbolic link, so a link to a UFO counts as not a directory and is
    // refused.
    if (::lstat(out.c_str(), &st) != 0) {
        if (errno == ENOENT) return Place::Free;
        error = "cannot look at " + out + ": " + std::strerror(errno);
        return Place::Refused;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = out + " exists and is not a directory: not replaced";
        return Place::Refused;
    }
    std::error_code ec;
    // The presence of metainfo.plist is enough to count as a UFO; its content is not read.
    if (fs::is_regular_file(fs::path(out) / "metainfo.plist", ec)) return Place::Replace;
    if (fs::is_empty(out, ec) && !ec) return Place::Replace;
    error = out + " is a directory that is not a UFO: not written into";
    return Place::Refused;
}

}  // namespace

bool WriteUfo(const std::string& exchangePath, const std::string& outDir, std::string& error,
              std::vector<std::string>* warnings) {
    std::vector<std::string> own;
    std::vector<std::string>& warn = warnings ? *warnings : own;
    Font font;
    if (!ReadExchangeFont(exchangePath, font, error, warn)) return false;

    // A trailing slash would make filename() empty and parent_path() the target itself, so the
    // temporary directory would land inside it. build/a.ufo/ becomes build/a.ufo; a lone / stays.
    std::string out = outDir;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    if (out.empty()) {
        error = "no UFO path given";
        return false;
    }
    // Refuses early, before anything is created; the second Look below catches a target that
    // changed while the files were being written.
    if (Look(out, error) == Place::Refused) return false;

    // The new UFO is made in a directory of its own beside the target.
    const fs::path target(out);
    // Sharing the parent keeps both directories on one file system, which rename needs. A bare
    // name such as a.ufo has no parent and uses the current directory.
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // mkdtemp replaces the six X in place, so pattern holds the real path afterwards.
    std::string pattern = (parent / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        error = "cannot create a directory beside " + out + ": " + std::strerror(errno);
        return false;
    }
    const std::string tmp = pattern;
    // mkdtemp makes the directory for its owner alone; a UFO is as readable as any directory.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(tmp.c_str(), 0777 & ~mask);
    // Taken by the remove_all calls, so that a failed removal neither throws nor replaces the
    // message in error.
    std::error_code ec;
    if (!WriteTree(tmp, font, error, warn)) {
        fs::remove_all(tmp, ec);
        return false;
    }
    // Into place: a new name is renamed; an old UFO is swapped with the new one in one step
    // and then removed.
    const Place place = Look(out, error);
    if (place == Place::Refused) {
        fs::remove_all(tmp, ec);
        return false;
    }
    if (place == Place::Free) {
        if (::rename(tmp.c_str(), out.c_str()) != 0) {
            error = "cannot rename the UFO to " + out + ": " + std::strerror(errno);
            fs::remove_all(tmp, ec);
            return false;
        }
        return true;
    }
    // The exchange needs both paths to exist, and out is never missing in between. If it fails,
    // the old directory stays where it was.
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, out.c_str(), RENAME_EXCHANGE) != 0) {
        error = "cannot put the UFO in place of " + out + ": " + std::strerror(errno);
        fs::remove_all(tmp, ec);
        return false;
    }
    fs::remove_all(tmp, ec);   // the old UFO, now under the temporary name
    error.clear();
    return true;
}

}  // namespace wxr::ufo
