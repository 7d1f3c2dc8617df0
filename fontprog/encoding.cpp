// Encodings: the font's Encoding entry, the host library's name tables and the
// glyph-name lookup that gives every glyph name a slot of the GlyphNameTable.
#include "fontprog/encoding.h"

#include <algorithm>
#include <array>
#include <span>
#include <memory>
#include <utility>
#include <string>

#include "fontprog/font_stream.h"
#include "fontprog/keywords.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "resources/library_resource_texts.h"
#include "resources/library_resources.h"

namespace wxr {
namespace {

constexpr int kEncodingCodes = 256;
constexpr std::size_t kNameChars = GlyphName::capacity();

// A code field of four characters: blanks around decimal (or hexadecimal) digits.
constexpr bool ParseCodeField(std::string_view field, bool hex, int& code) {
    std::size_t b = field.find_first_not_of(' ');
    std::size_t e = field.find_last_not_of(' ');
    if (b == std::string_view::npos) return false;
    int value = 0;
    for (std::size_t i = b; i <= e; ++i) {
        char c = field[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return false;
        value = value * (hex ? 16 : 10) + d;
    }
    code = value;
    return true;
}

// Calls take(code, name) for every usable record of a resource text.
template <typename Take>
constexpr void ForEachRecord(std::string_view text, bool hex, Take take) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Searched by hand: the library's find is no constant expression in some
        // instrumented builds, and the built-in tables are parsed while compiling.
        std::size_t cr = pos;
        while (cr < text.size() && text[cr] != '\r') ++cr;
        if (cr == text.size()) return;   // a record without its carriage return is not used
        std::string_view record = text.substr(pos, cr - pos);
        pos = cr + 1;
        if (pos < text.size() && text[pos] == '\n') ++pos;
        int code = 0;
        if (record.size() < 6 || !ParseCodeField(record.substr(0, 4), hex, code)) continue;
        if (!take(code, record.substr(5, kNameChars))) return;
    }
}

bool IsWord(const FontReader& reader, std::string_view t, std::string_view word) {
    return reader.tok.tokenClass == tc::Word && t == word;
}

}  // namespace

void FillNameTable(NameTable& table, std::string_view text, bool hex) {
    ForEachRecord(text, hex, [&](int code, std::string_view name) {
        if (code >= 0 && code < 639) table.assign(static_cast<std::size_t>(code), name);
        return true;
    });
}

void FillCodeTable(std::vector<CodeName>& table, std::string_view text, bool hex) {
    ForEachRecord(text, hex, [&](int code, std::string_view name) {
        if (table.size() >= static_cast<std::size_t>(kNameSlots)) return false;
        CodeName entry;
        entry.code = static_cast<std::uint16_t>(code);
        entry.name.assign(name);
        table.push_back(entry);
        return true;
    });
}

namespace {

// The tables of the resources the program carries, parsed while the program is built by
// the same record reader the loaders use: a job copies them instead of parsing the texts.
struct CodedName {
    int code = 0;
    std::string_view name;
};

constexpr std::string_view kStandardText{library_text::kSTDENC, sizeof(library_text::kSTDENC) - 1};
constexpr std::string_view kGlyphListText{library_text::kUGL2PS, sizeof(library_text::kUGL2PS) - 1};

constexpr std::size_t RecordCount(std::string_view text, bool hex) {
    std::size_t n = 0;
    ForEachRecord(text, hex, [&](int, std::string_view) {
        ++n;
        return true;
    });
    return n;
}

template <std::size_t N>
constexpr std::array<CodedName, N> ParseRecords(std::string_view text, bool hex) {
    std::array<CodedName, N> records{};
    std::size_t n = 0;
    ForEachRecord(text, hex, [&](int code, std::string_view name) {
        records[n++] = CodedName{code, name};
        return n < N;
    });
    return records;
}

// FillCodeTable's entries (at most kNameSlots).
template <std::size_t N>
constexpr std::array<CodeName, N> ParseCodeTable(std::string_view text, bool hex) {
    std::array<CodeName, N> table{};
    for (std::size_t i = 0; const CodedName& r : ParseRecords<N>(text, hex)) {
        CodeName& e = table[i++];
        e.code = static_cast<std::uint16_t>(r.code);
        const std::size_t n = std::min(r.name.size(), kNameChars);
        for (std::size_t k = 0; k < n; ++k) e.name.data[k] = r.name[k];
        e.name.len = static_cast<std::uint8_t>(n);
    }
    return table;
}

constexpr std::size_t kStandardRecords = RecordCount(kStandardText, false);
// The standard encoding's names as places in its text: a table without pointers needs no
// relocation when the program starts.
struct TextPlace {
    std::int16_t code = 0;
    std::uint16_t at = 0;
    std::uint8_t length = 0;
};
constexpr auto kStandardTable = [] {
    std::array<TextPlace, kStandardRecords> places{};
    for (std::size_t i = 0; const CodedName& r : ParseRecords<kStandardRecords>(kStandardText, false))
        places[i++] = TextPlace{static_cast<std::int16_t>(r.code), static_cast<std::uint16_t>(r.name.data() - kStandardText.data()),
                                static_cast<std::uint8_t>(r.name.size())};
    return places;
}();
static_assert(kStandardText.size() <= 65535);
constexpr std::size_t kGlyphListEntries = std::min(RecordCount(kGlyphListText, true), static_cast<std::size_t>(kNameSlots));
constexpr auto kGlyphListTable = ParseCodeTable<kGlyphListEntries>(kGlyphListText, true);
constexpr auto kGlyphListCells = [] {
    std::array<CodeCell, CodeCellsFor(kGlyphListEntries)> cells{};
    FillCodeCells(cells, kGlyphListTable.data(), kGlyphListTable.size());
    return cells;
}();

bool IsText(const ResourceBlock& block, std::string_view text) {
    return block.data.data() == text.data() && block.data.size() == text.size();
}

// The records of any other resource text, parsed once for the program's run.
struct ParsedResource {
    std::string name;
    bool hex = false;
    bool available = false;
    std::vector<CodedName> records;
    std::vector<CodeName> codeTable;   // the records as a code table
};

const ParsedResource& Parsed(std::string_view resource, bool hex, const ResourceBlock& block) {
    static std::vector<std::unique_ptr<ParsedResource>> cache;
    for (const auto& p : cache)
        if (p->name == resource && p->hex == hex) return *p;
    auto p = std::make_unique<ParsedResource>();
    p->hex = hex;
    p->available = block.size >= 0;
    if (p->available) {
        ForEachRecord(block.data, hex, [&](int code, std::string_view name) {
            p->records.push_back(CodedName{code, name});
            return true;
        });
        FillCodeTable(p->codeTable, block.data, hex);
    }
    p->name = std::string(resource);
    cache.push_back(std::move(p));
    return *cache.back();
}

}  // namespace

bool LoadNameTable(NameTable& table, std::string_view resource, bool hex) {
    table.clearAll();
    const ResourceBlock block = LoadLibraryResource(resource, kEncodingResourceType);
    if (block.size < 0) return false;
    if (!hex && IsText(block, kStandardText)) {
        for (const TextPlace& p : kStandardTable)
            if (p.code >= 0 && p.code < 639) table.assign(static_cast<std::size_t>(p.code), kStandardText.substr(p.at, p.length));
        return true;
    }
    for (const auto& [code, name] : Parsed(resource, hex, block).records)
        if (code >= 0 && code < 639) table.assign(static_cast<std::size_t>(code), name);
    return true;
}

bool LoadCodeTable(std::vector<CodeName>& table, std::string_view resource, bool hex) {
    table.clear();
    table.reserve(kNameSlots);
    const ResourceBlock block = LoadLibraryResource(resource, kEncodingResourceType);
    if (block.size < 0) return false;
    if (hex && IsText(block, kGlyphListText)) {
        // The host's glyph list as the program carries it, with its index.
        table.assign(kGlyphListTable.begin(), kGlyphListTable.end());
        CodeIndex::share(kGlyphListTable, kGlyphListCells);
        return true;
    }
    table = Parsed(resource, hex, block).codeTable;
    return true;
}

std::uint16_t LookupCode(const std::vector<CodeName>& table, std::string_view name) {
    if (name.empty()) return 0;
    for (const CodeName& e : table) {
        std::string_view n = e.name.view();
        if (n.empty()) continue;
        if (n == name) return e.code;
        if (name.size() == n.size() + 1 && name.back() == '\0' && name.substr(0, n.size()) == n)
            return e.code;
    }
    return 0;
}

void ReadEncoding(FontReader& reader, Diagnostics& diag, ProgramFindings& found) {
    FontProgramInfo& info = found.info;
    if (!found.glyphNames) found.glyphNames = std::make_unique<NameTable>(NameSlotsFor(found.maxGlyphs));
    NameTable& names = *found.glyphNames;
    const int last = std::min<int>(found.maxGlyphs, static_cast<int>(names.size()) - 1);
    for (int i = 0; i <= last; ++i) names.clear(static_cast<std::size_t>(i));
    const std::string_view def = Keyword(8597);
    int entries = 0;
    const bool trace = TokenTraceOn(reader);
    while (!diag.failed() && !StreamDone(reader)) {
        std::string_view t = ReadTokenInline(reader, diag, trace);
        if (diag.failed()) return;
        if (IsWord(reader, t, def)) return;   // the encoding is read
        if (IsWord(reader, t, "StandardEncoding") || IsWord(reader, t, "ISOLatin1Encoding")) {
            info.encodingName.assign(std::string_view("StandardEncoding\0", 17));
            found.standardEncoding = std::make_unique<NameTable>();
            bool adobe = LoadNameTable(*found.standardEncoding, "ADOBEENC", false);
            bool standard = LoadNameTable(names, "STDENC", false);
            info.standardEncodingLoaded = adobe && standard;
            // The tables are part of the program; should one be missing all the same, the
            // encoding stays empty and the import goes on.
            diag.complain(info.standardEncodingLoaded, "Encoding: standard tables missing");
            return;
        }
        if (!IsWord(reader, t, "dup")) continue;   // array size, the .notdef loop, put, readonly
        info.standardEncodingLoaded = false;
        ReadTokenInline(reader, diag, trace);
        bool isInteger = TokenIsInteger(reader);
        diag.complain(isInteger, "integer expected");
        std::int32_t code = reader.tok.intValue;
        ReadTokenInline(reader, diag, trace);
        if (diag.failed()) return;
        bool isName = reader.tok.tokenClass == tc::Name;
        bool inRange = code >= 0 && code < kEncodingCodes;
        // Codes outside 0..255 have no place in the encoding: such an entry is dropped.
        diag.complain(!isInteger || inRange, "Encoding: code out of range");
        diag.complain(isName, "Encoding: glyph name expected");
        if (isInteger && inRange && isName)
            names.assign(static_cast<std::size_t>(code), reader.tok.token.view());
        if (++entries == kEncodingCodes) return;
    }
}

}  // namespace wxr
