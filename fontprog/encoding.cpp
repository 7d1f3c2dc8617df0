// Encodings: the font's Encoding entry, the host library's name tables and the
// glyph-name lookup that gives every glyph name a slot of the GlyphNameTable.
#include "fontprog/encoding.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <string>

#include "fontprog/font_stream.h"
#include "model/job.h"
#include "fontprog/keywords.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "resources/library_resources.h"

namespace wxr {
namespace {

constexpr int kEncodingCodes = 256;
constexpr std::size_t kNameChars = GlyphName::capacity();

// A code field of four characters: blanks around decimal (or hexadecimal) digits.
bool ParseCodeField(std::string_view field, bool hex, int& code) {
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
void ForEachRecord(std::string_view text, bool hex, Take take) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t cr = text.find('\r', pos);
        if (cr == std::string_view::npos) return;   // a record without its carriage return is not used
        std::string_view record = text.substr(pos, cr - pos);
        pos = cr + 1;
        if (pos < text.size() && text[pos] == '\n') ++pos;
        int code = 0;
        if (record.size() < 6 || !ParseCodeField(record.substr(0, 4), hex, code)) continue;
        if (!take(code, record.substr(5, kNameChars))) return;
    }
}

bool IsWord(const ImportJob& job, std::string_view t, std::string_view word) {
    return job.reading.tok.tokenClass == tc::Word && t == word;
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

// The records of a built-in resource, parsed once for the program's run: the resources
// are constant data, and a job loads the same few tables every time.
struct ParsedResource {
    std::string name;
    bool hex = false;
    bool available = false;
    std::vector<std::pair<int, std::string_view>> records;   // code, name
    std::vector<CodeName> codeTable;                         // the records as a code table
};

const ParsedResource& Parsed(std::string_view resource, bool hex) {
    static std::vector<std::unique_ptr<ParsedResource>> cache;
    for (const auto& p : cache)
        if (p->name == resource && p->hex == hex) return *p;
    auto p = std::make_unique<ParsedResource>();
    ResourceBlock block = LoadLibraryResource(resource, kEncodingResourceType);
    p->hex = hex;
    p->available = block.size >= 0;
    if (p->available) {
        ForEachRecord(block.data, hex, [&](int code, std::string_view name) {
            p->records.emplace_back(code, name);
            return true;
        });
        FillCodeTable(p->codeTable, block.data, hex);
    }
    p->name = std::string(resource);
    // The host's glyph list as the program carries it: its index is made once.
    if (p->available && hex && resource == "UGL2PS") CodeIndex::Share(p->codeTable);
    cache.push_back(std::move(p));
    return *cache.back();
}

}  // namespace

bool LoadNameTable(NameTable& table, std::string_view resource, bool hex) {
    table.clearAll();
    const ParsedResource& r = Parsed(resource, hex);
    if (!r.available) return false;
    for (const auto& [code, name] : r.records)
        if (code >= 0 && code < 639) table.assign(static_cast<std::size_t>(code), name);
    return true;
}

bool LoadCodeTable(std::vector<CodeName>& table, std::string_view resource, bool hex) {
    table.clear();
    table.reserve(kNameSlots);
    const ParsedResource& r = Parsed(resource, hex);
    if (!r.available) return false;
    table = r.codeTable;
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

void ReadEncoding(ImportJob& job) {
    if (!job.tables.glyphNames) job.tables.glyphNames = std::make_unique<NameTable>(NameSlotsFor(job.outcome.maxGlyphs));
    NameTable& names = *job.tables.glyphNames;
    const int last = std::min<int>(job.outcome.maxGlyphs, static_cast<int>(names.size()) - 1);
    for (int i = 0; i <= last; ++i) names.clear(static_cast<std::size_t>(i));
    const std::string_view def = Keyword(8597);
    int entries = 0;
    while (!job.failed() && !StreamDone(job)) {
        std::string_view t = ReadToken(job);
        if (job.failed()) return;
        if (IsWord(job, t, def)) return;   // the encoding is read
        if (IsWord(job, t, "StandardEncoding") || IsWord(job, t, "ISOLatin1Encoding")) {
            job.reading.EncodingName.assign(std::string_view("StandardEncoding\0", 17));
            job.tables.standardEncoding = std::make_unique<NameTable>();
            bool adobe = LoadNameTable(*job.tables.standardEncoding, "ADOBEENC", false);
            bool standard = LoadNameTable(names, "STDENC", false);
            job.reading.StandardEncodingLoaded = adobe && standard;
            // The tables are part of the program; should one be missing all the same, the
            // encoding stays empty and the import goes on.
            Complain(job, job.reading.StandardEncodingLoaded, "Encoding: standard tables missing");
            return;
        }
        if (!IsWord(job, t, "dup")) continue;   // array size, the .notdef loop, put, readonly
        job.reading.StandardEncodingLoaded = false;
        ReadToken(job);
        bool isInteger = TokenIsInteger(job);
        Complain(job, isInteger, "integer expected");
        std::int32_t code = job.reading.tok.intValue;
        ReadToken(job);
        if (job.failed()) return;
        bool isName = job.reading.tok.tokenClass == tc::Name;
        bool inRange = code >= 0 && code < kEncodingCodes;
        // Codes outside 0..255 have no place in the encoding: such an entry is dropped.
        Complain(job, !isInteger || inRange, "Encoding: code out of range");
        Complain(job, isName, "Encoding: glyph name expected");
        if (isInteger && inRange && isName)
            names.assign(static_cast<std::size_t>(code), job.reading.tok.token.view());
        if (++entries == kEncodingCodes) return;
    }
}

int LookupGlyphSlot(ImportJob& job, std::string_view name) {
    using namespace std::string_view_literals;
    if (!job.tables.glyphNames) return -1;
    // .notdef never gets a slot; nor does an empty name.
    if (name == ".notdef\0"sv || name == ".notdef"sv || name.empty() || name == "\0"sv) return -1;
    NameTable& names = *job.tables.glyphNames;
    // Slots with a GlyphTable entry: 0..MaxGlyphs.
    const int last = std::min<int>(job.outcome.maxGlyphs, static_cast<int>(names.size()) - 1);
    // Whole names are compared: two long names that share their first 30 characters
    // are two glyphs, though their stored forms are the same.
    int slot = names.find(name, last);
    if (slot >= 0) return slot;
    slot = names.firstEmpty(kEncodingCodes, last);
    if (slot < 0) slot = names.firstEmpty(1, std::min(kEncodingCodes - 1, last));
    if (slot < 0) return -1;
    names.assign(static_cast<std::size_t>(slot), name);
    return slot;
}

void CountGlyphLeftOut(ImportJob& job, std::string_view name) {
    using namespace std::string_view_literals;
    if (name == ".notdef\0"sv || name == ".notdef"sv || name.empty() || name == "\0"sv) return;
    ++job.outcome.glyphsLeftOut;
}

std::string StandardName(const ImportJob& job, int code) {
    if (!job.tables.standardEncoding || code < 0 || code >= kNameSlots) return {};
    const GlyphName& n = (*job.tables.standardEncoding)[static_cast<std::size_t>(code)];
    if (n.empty()) return {};
    std::string s = n.str();
    s.push_back('\0');
    return s;
}

}  // namespace wxr
