// Source text of a complete font around the entries a test gives.
#include <algorithm>

#include "tools/t1asm/t1asm.h"

namespace wxr::t1asm {

// Gathers the parts of a Type 1 font through chained setters and writes them out as assembler
// source text in one pass. The setters store what they get without checking ranges, names or
// PostScript syntax, and source() alone combines it, leaving the object unchanged so that more can
// be added and the text built again. Single settings keep the last value given, while Private
// entries, subroutines and glyphs pile up and are written in the order they were added.
FontBuilder::FontBuilder(std::string fontName) : fontName_(std::move(fontName)) {}

FontBuilder& FontBuilder::fontInfo(std::string_view key, std::string_view psValue) {
    // A key given twice is overwritten in place, so it counts once in the dictionary size that
    // source() announces.
    for (auto& [k, v] : info_)
        if (k == key) { v = psValue; return *this; }
    info_.emplace_back(key, psValue);
    return *this;
}

FontBuilder& FontBuilder::encoding(std::string_view psText) {
    encoding_ = psText;
    return *this;
}

FontBuilder& FontBuilder::encodingVector(const std::vector<std::pair<int, std::string>>& codes) {
    // On each turn the loop index lies on top of the array: "1 index exch" puts a copy of the
    // array beneath it, "put" uses up that copy, and the array itself stays for the next turn.
    encoding_ = "256 array 0 1 255 {1 index exch /.notdef put} for\n";
    for (const auto& [code, name] : codes)
        encoding_ += "dup " + std::to_string(code) + " /" + name + " put\n";
    // No "def" here, because source() adds it after whatever encoding text is stored.
    encoding_ += "readonly";
    return *this;
}

FontBuilder& FontBuilder::bbox(int xmin, int ymin, int xmax, int ymax) {
    bbox_[0] = xmin; bbox_[1] = ymin; bbox_[2] = xmax; bbox_[3] = ymax;
    return *this;
}

FontBuilder& FontBuilder::privateEntry(std::string_view key, std::string_view psValue) {
    // Unlike fontInfo(), a repeated key is appended again; both definitions are written and the
    // later one wins when the font is run.
    private_.emplace_back(key, psValue);
    return *this;
}

FontBuilder& FontBuilder::lenIV(int k) {
    lenIV_ = k;
    // Tells an explicit lenIV(4) from the default 4: only the explicit one gets a /lenIV entry in
    // the font.
    lenIVSet_ = true;
    return *this;
}

FontBuilder& FontBuilder::words(std::string_view rd, std::string_view nd, std::string_view np) {
    rd_ = rd; nd_ = nd; np_ = np;
    return *this;
}

FontBuilder& FontBuilder::standardSubrs() {
    for (int n = 0; n < 4; ++n) subr(n, StandardSubrText(n));
    return *this;
}

FontBuilder& FontBuilder::subr(int n, std::string_view text, std::string_view keys) {
    // The number is kept as an int for working out the array size and as text for the @subr line.
    subrs_.push_back({n, Entry{std::to_string(n), std::string(text), std::string(keys)}});
    return *this;
}

FontBuilder& FontBuilder::glyph(std::string_view name, std::string_view text, std::string_view keys) {
    glyphs_.push_back(Entry{std::string(name), std::string(text), std::string(keys)});
    return *this;
}

// Zero is a real count to announce; a negative one means that source() works it out.
FontBuilder& FontBuilder::subrsCount(int n) { subrsCount_ = n; return *this; }
FontBuilder& FontBuilder::glyphCount(int n) { glyphCount_ = n; return *this; }
FontBuilder& FontBuilder::uniqueID(long id) { uniqueID_ = id; return *this; }

std::string FontBuilder::source() const {
    std::string s;
    s += "@cleartext\n";
    s += "%!PS-AdobeFont-1.0: " + fontName_ + " 001.000\n";
    s += "12 dict begin\n";
    std::vector<std::pair<std::string, std::string>> info = {
        {"version", "(001.000)"},         {"Notice", "(Test font)"},
        {"FullName", "(" + fontName_ + ")"}, {"FamilyName", "(" + fontName_ + ")"},
        {"Weight", "(Medium)"},           {"ItalicAngle", "0"},
        {"isFixedPitch", "false"},        {"UnderlinePosition", "-100"},
        {"UnderlineThickness", "50"},
    };
    for (const auto& [k, v] : info_) {
        const std::string& key = k;
        // A key that matches a default replaces its value where it stands; others go to the end.
        auto it = std::find_if(info.begin(), info.end(), [&](const auto& e) { return e.first == key; });
        if (it != info.end()) it->second = v;
        else info.emplace_back(k, v);
    }
    s += "/FontInfo " + std::to_string(info.size()) + " dict dup begin\n";
    for (const auto& [k, v] : info) s += "/" + k + " " + v + " readonly def\n";
    s += "end readonly def\n";
    s += "/FontName /" + fontName_ + " def\n";
    s += "/PaintType 0 def\n/FontType 1 def\n";
    s += "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n";
    s += "/Encoding " + encoding_ + " def\n";
    s += "/FontBBox {" + std::to_string(bbox_[0]) + " " + std::to_string(bbox_[1]) + " " +
         std::to_string(bbox_[2]) + " " + std::to_string(bbox_[3]) + "} readonly def\n";
    if (uniqueID_ != 0) s += "/UniqueID " + std::to_string(uniqueID_) + " def\n";
    s += "currentdict end\n";

    // The assembler writes these words into the entries, and the same strings are defined as
    // procedures below, so the two must agree.
    s += "@rd " + rd_ + "\n@nd " + nd_ + "\n@np " + np_ + "\n";
    s += "@lenIV " + std::to_string(lenIV_) + "\n";
    s += "@eexec\n";
    // Eight places cover the fixed entries: three procedures, lenIV, MinFeature, password,
    // OtherSubrs and Subrs. Two added entries give "10 dict".
    s += "dup /Private " + std::to_string(8 + private_.size()) + " dict dup begin\n";
    s += "/" + rd_ + "{string currentfile exch readstring pop}executeonly def\n";
    s += "/" + nd_ + "{noaccess def}executeonly def\n";
    s += "/" + np_ + "{noaccess put}executeonly def\n";
    if (lenIVSet_) s += "/lenIV " + std::to_string(lenIV_) + " def\n";
    s += "/MinFeature{16 16}def\n/password 5839 def\n";
    for (const auto& [k, v] : private_) s += "/" + k + " " + v + " def\n";
    if (!subrs_.empty() || subrsCount_ >= 0) {
        int count = subrsCount_;
        // Entries may have gaps or come in any order: numbers 0, 3 and 7 give an array of 8.
        if (count < 0)
            for (const auto& [n, e] : subrs_) count = std::max(count, n + 1);
        s += "/OtherSubrs [{} {} {} {}] " + nd_ + "\n";
        s += "/Subrs " + std::to_string(count) + " array\n";
        for (const auto& [n, e] : subrs_) {
            s += "@subr " + e.name + (e.keys.empty() ? "" : " " + e.keys) + "\n";
            s += e.text + "\n";
        }
        // Without @text the closing word would be read as charstring text of the last subroutine.
        s += "@text\n" + nd_ + "\n";
    }
    int glyphCount = glyphCount_ >= 0 ? glyphCount_ : static_cast<int>(glyphs_.size());
    // The stack holds font, font, /Private and its dictionary, so "2 index" fetches the font,
    // where CharStrings belongs.
    s += "2 index /CharStrings " + std::to_string(glyphCount) + " dict dup begin\n";
    for (const auto& e : glyphs_) {
        s += "@glyph " + e.name + (e.keys.empty() ? "" : " " + e.keys) + "\n";
        s += e.text + "\n";
    }
    s += "@text\n";
    // The first put stores CharStrings and the second Private, which leaves one font dictionary
    // for definefont.
    s += "end\nend\nreadonly put\nnoaccess put\n";
    s += "dup /FontName get exch definefont pop\n";
    s += "mark currentfile closefile\n";
    return s;
}

}  // namespace wxr::t1asm
