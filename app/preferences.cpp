/*
 * Moves the filter's preferences between the profile and the program's own structures.
 * ReadPreferences first puts fixed values into the option block and then lays the profile's keys
 * over them, so a missing key leaves a known state. ReadJobSettings does the same for the stage
 * settings, and the last two functions load and store the file dialog's directory under one shared
 * key and length limit.
 */
#include "app/preferences.h"

#include <cctype>

#include "model/glyph_table.h"
#include "platform/profile.h"

namespace wxr {
namespace {

constexpr std::string_view kPref = "Pref";
constexpr std::string_view kImport = "Type1Import";

// The casts matter: tolower is undefined for a negative char, which a byte above 127 can be.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Looks at the first byte left out: while it continues a UTF-8 character, the cut moves back. With
// max 79 and a two-byte character at bytes 78 and 79, the result is 78 bytes long and the
// character goes as a whole.
std::string CutBytes(std::string_view s, std::size_t max) {
    if (s.size() <= max) return std::string(s);
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return std::string(s.substr(0, n));
}

}  // namespace

bool ParseMaxGlyphs(std::string_view text, int& out, bool cutAbove) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // Nine digits reach at most 999999999, so the sum below cannot overflow even a 32-bit long.
    if (text.empty() || text.size() > 9) return false;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > kMaxGlyphsLimit && cutAbove) v = kMaxGlyphsLimit;
    if (v < kDefaultMaxGlyphs || v > kMaxGlyphsLimit) return false;
    out = static_cast<int>(v);
    return true;
}

void ReadPreferences(ImportOptions& o, const Profile& profile) {
    const Profile::Snapshot once(&profile);   // the file is read once for all the keys
    o.set(opt::UserLevel, profile.ReadBool(kPref, "UserLevel", false));

    o.bytes[opt::PollPrivate] = 1;
    for (std::size_t i : {opt::TokenTrace, opt::PasteSubrs, opt::Unused5}) o.bytes[i] = 0;
    // This clears by position: an index placed between CharstringFlag and HintDrop is zeroed too.
    for (std::size_t i = opt::CharstringFlag; i <= opt::HintDrop; ++i) o.bytes[i] = 0;
    for (std::size_t i : {opt::PasteComposites, opt::Connections, opt::SkipEmptyChars}) o.bytes[i] = 1;
    for (std::size_t f : {opt::AfmPath, opt::PfmPath, opt::InfPath}) o.setList(f, {});

    o.set(opt::TokenTrace, profile.ReadBool(kImport, "548203", false));
    o.set(opt::AboveStandard, profile.ReadBool(kImport, "AboveStandard", false));

    // UserLevel has to be set in the block before this test. At the user level the paste, hint and
    // kerning keys are not consulted, while MaxGlyphs and the path lists below are read in both
    // cases.
    if (o.flag(opt::UserLevel)) {
        // Fixed values for the user level: pasted subroutines, hint replacement read,
        // kerning from the AFM file.
        for (std::size_t i : {opt::PasteSubrs, opt::PasteComposites, opt::Connections, opt::SkipEmptyChars})
            o.bytes[i] = 1;
        o.bytes[opt::HintRead] = 1;
        o.bytes[opt::KernAfm] = 1;
    } else {
        o.set(opt::PasteSubrs, profile.ReadBool(kImport, "PasteSubrs", false));
        o.set(opt::PasteComposites, profile.ReadBool(kImport, "PasteComposites", true));
        o.set(opt::Connections, profile.ReadBool(kImport, "Connections", true));
        o.set(opt::SkipEmptyChars, profile.ReadBool(kImport, "SkipEmptyChars", true));

        // Case does not matter, and an unknown word counts as Read: "PASTE" selects Paste,
        // "replace" keeps Read.
        std::string hint = profile.ReadString(kImport, "HintReplace", "Read", 255);
        HintMode mode = HintMode::Read;
        if (SameWord(hint, "ignore")) mode = HintMode::Ignore;
        else if (SameWord(hint, "paste")) mode = HintMode::Paste;
        else if (SameWord(hint, "drop")) mode = HintMode::Drop;
        o.setHintMode(mode);

        // An unknown word falls back to the PFM file in the same way.
        std::string kern = profile.ReadString(kImport, "Kerning", "PFM", 255);
        std::size_t kernByte = opt::KernPfm;
        if (SameWord(kern, "afm")) kernByte = opt::KernAfm;
        else if (SameWord(kern, "none")) kernByte = opt::KernNone;
        o.bytes[kernByte] = 1;
    }

    // The host's glyph capacity: a whole number; above 32767 it is cut, below 640 or
    // not a number it leaves the 640 slots.
    int maxGlyphs = kDefaultMaxGlyphs;
    // The result can be ignored because a refused value leaves maxGlyphs at its default: "500"
    // gives 640, "40000" gives 32767.
    ParseMaxGlyphs(profile.ReadString(kImport, "MaxGlyphs", "", 40), maxGlyphs, true);
    o.setMaxGlyphs(maxGlyphs);

    struct ListKey { std::string_view key; std::size_t field; };
    for (ListKey lk : {ListKey{"AFMPath", opt::AfmPath}, ListKey{"INFPath", opt::InfPath},
                       ListKey{"PFMPath", opt::PfmPath}}) {
        std::string v = profile.ReadString(kImport, lk.key, "", 255);
        // An empty value leaves the list as it was cleared above.
        if (!v.empty()) o.setList(lk.field, v);
    }
}

JobSettings ReadJobSettings(const Profile* profile) {
    JobSettings s;
    // Without a profile the defaults come from JobSettings itself, not from the values given to
    // ReadBool below.
    if (profile == nullptr) return s;
    s.Tessellon = profile->ReadBool(kImport, "Tessellon", true);
    s.seac = profile->ReadBool(kImport, "SEAC", true);
    return s;
}

std::string ReadLastDirectory(const Profile& profile) {
    return profile.ReadString(kImport, "directory", "*.pfb", kLastDirectoryChars);
}

// Values from LastDirectoryFor already fit the limit, so the cut only affects longer values from
// another caller.
bool WriteLastDirectory(Profile& profile, std::string_view value) {
    // Written on every change of the font's directory: replaced atomically, not synced.
    return profile.WriteString(kImport, "directory", CutBytes(value, kLastDirectoryChars), Profile::Sync::Atomic);
}

}  // namespace wxr
