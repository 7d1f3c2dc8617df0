// A font file back to assembler source: the cleartext, the decrypted text of the encrypted
// part with every Subrs and CharStrings entry as charstring text, and the trailer.
#include <charconv>

#include "tools/t1asm/t1asm.h"

namespace wxr::t1asm {

namespace {

// Turns a PFB or PFA font file back into source for the assembler. Split separates cleartext,
// cipher bytes and trailer; Disassemble decrypts the middle part and scans it for entries with
// MatchEntry. Text between entries goes through CopyText, and entry data is decrypted a second
// time and decoded to charstring text. Directives for the words around the data are written only
// when those words change, starting from the same defaults as AssembleFont.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// What Split finds. trailerKnown is set only for a PFB with a text segment after the binary data;
// in a PFA the trailer stays mixed in with the cipher bytes, and no @trailer is written.
struct Parts {
    std::string cleartext;
    std::vector<std::uint8_t> cipher;
    std::string trailer;
    bool trailerKnown = false;
};

// A leading byte 0x80 selects the PFB path, and anything else is searched for eexec as a PFA. On
// failure, parts may already be partly filled.
bool Split(std::string_view f, Parts& parts, std::string& error) {
    if (!f.empty() && static_cast<std::uint8_t>(f[0]) == 0x80) {
        std::size_t at = 0;
        bool binarySeen = false;
        // Two bytes are enough to go on, because the end marker of type 3 has no length field. The
        // full six-byte header is required only after that type is ruled out.
        while (at + 2 <= f.size() && static_cast<std::uint8_t>(f[at]) == 0x80) {
            int type = f[at + 1];
            if (type == 3) break;
            if (at + 6 > f.size()) { error = "PFB segment header cut off"; return false; }
            std::uint32_t len = 0;
            for (int i = 0; i < 4; ++i)
                len |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(f[at + 2 + static_cast<std::size_t>(i)])) << (8 * i);
            // Compared by subtraction, since at + 6 is known to be within the file and adding a
            // large len could overflow where size_t has 32 bits.
            if (len > f.size() - at - 6) { error = "PFB segment longer than the file"; return false; }
            std::string_view data = f.substr(at + 6, len);
            if (type == 2) {
                binarySeen = true;
                parts.cipher.insert(parts.cipher.end(), data.begin(), data.end());
            } else if (type == 1) {
                (binarySeen ? parts.trailer : parts.cleartext).append(data);
                parts.trailerKnown = parts.trailerKnown || binarySeen;
            } else {
                error = "unknown PFB segment type " + std::to_string(type);
                return false;
            }
            at += 6 + len;
        }
        if (!binarySeen) { error = "no binary segment"; return false; }
        return true;
    }
    std::size_t e = f.find("eexec");
    if (e == std::string_view::npos) { error = "no eexec"; return false; }
    std::size_t at = e + 5;
    while (at < f.size() && (f[at] == '\r' || f[at] == '\n' || f[at] == ' ' || f[at] == '\t')) ++at;
    parts.cleartext = std::string(f.substr(0, at));
    // Four hexadecimal digits at the start mean hexadecimal data. With fewer than four bytes left,
    // the data is taken as binary.
    bool hex = at + 4 <= f.size() && IsHex(f[at]) && IsHex(f[at + 1]) && IsHex(f[at + 2]) && IsHex(f[at + 3]);
    if (hex) {
        int hi = -1;
        for (std::size_t i = at; i < f.size(); ++i) {
            char c = f[i];
            if (IsSpace(c)) continue;
            if (!IsHex(c)) break;
            int v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            if (hi < 0) {
                hi = v;
            } else {
                parts.cipher.push_back(static_cast<std::uint8_t>(hi * 16 + v));
                hi = -1;
            }
        }
    } else {
        parts.cipher.assign(f.begin() + static_cast<std::ptrdiff_t>(at), f.end());
    }
    return true;
}

// Lines of copied text, with a line that starts with '@' escaped; a carriage return that ends a
// line is dropped, as the assembler drops it.
void CopyText(std::string& out, std::string_view text) {
    // A line break is written after the last line too, even where the text had none, so a
    // following directive starts on a line of its own.
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line[0] == '@') out += '@';
        out.append(line);
        out += '\n';
    }
}

// Reads an optional sign and digits. Both at and v change only on success, so a failed read,
// including one that overflows, leaves the position where it was.
bool ReadInt(std::string_view s, std::size_t& at, long& v) {
    std::size_t b = at;
    if (b < s.size() && (s[b] == '-' || s[b] == '+')) ++b;
    std::size_t e = b;
    while (e < s.size() && s[e] >= '0' && s[e] <= '9') ++e;
    if (e == b) return false;
    std::string_view digits = s.substr(at, e - at);
    if (digits.front() == '+') digits.remove_prefix(1);
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc()) return false;
    at = e;
    return true;
}

void SkipSpaces(std::string_view s, std::size_t& at) {
    while (at < s.size() && IsSpace(s[at])) ++at;
}

std::string_view Word(std::string_view s, std::size_t& at) {
    std::size_t b = at;
    while (at < s.size() && !IsSpace(s[at])) ++at;
    return s.substr(b, at - b);
}

struct Entry {
    bool isSubr = false;
    std::string name;
    std::string rd;
    // Text before this position has to be copied before the entry is written.
    std::size_t textStart = 0;   // where "dup" or "/name" starts
    std::size_t dataStart = 0;
    std::size_t length = 0;
};

// An entry starting at i: "dup N LEN RD " or "/name LEN RD " followed by LEN bytes.
bool MatchEntry(std::string_view s, std::size_t i, Entry& e) {
    // Ordinary definitions fail at one of the steps below: "dup 32 /space put" has no length after
    // the first number, and "/lenIV 4 def" has "def" where RD or -| is needed.
    std::size_t at = i;
    e = Entry{};
    e.textStart = i;
    if (s.compare(at, 3, "dup") == 0 && at + 3 < s.size() && IsSpace(s[at + 3])) {
        at += 3;
        SkipSpaces(s, at);
        long n = 0;
        std::size_t numStart = at;
        if (!ReadInt(s, at, n)) return false;
        e.isSubr = true;
        e.name = std::string(s.substr(numStart, at - numStart));
    } else if (s[at] == '/') {
        ++at;
        std::string_view name = Word(s, at);
        if (name.empty() || name.find_first_of("/{}[]()<>%") != std::string_view::npos) return false;
        e.name = std::string(name);
    } else {
        return false;
    }
    SkipSpaces(s, at);
    long len = 0;
    if (!ReadInt(s, at, len) || len < 0) return false;
    if (at >= s.size() || !IsSpace(s[at])) return false;
    SkipSpaces(s, at);
    std::string_view rd = Word(s, at);
    if (rd != "RD" && rd != "-|") return false;
    // Exactly one space is taken here, not a run, because the binary data starts right after it
    // and its own first byte may be a space.
    if (at >= s.size() || s[at] != ' ') return false;
    ++at;
    // Checked before the data is used, so a match guarantees that all of its bytes lie inside s.
    if (static_cast<std::size_t>(len) > s.size() - at) return false;
    e.rd = std::string(rd);
    e.dataStart = at;
    e.length = static_cast<std::size_t>(len);
    return true;
}

// Uses the first /lenIV in the text. A missing, unreadable or out-of-range value gives 4, the
// default of the Type 1 format.
int FindLenIV(std::string_view s) {
    std::size_t p = s.find("/lenIV");
    if (p == std::string_view::npos) return 4;
    std::size_t at = p + 6;
    SkipSpaces(s, at);
    long v = 4;
    if (!ReadInt(s, at, v) || v < -1 || v > 64) return 4;
    return static_cast<int>(v);
}

bool IsCloser(std::string_view w) {
    return w == "NP" || w == "ND" || w == "|" || w == "|-" || w == "noaccess put" || w == "noaccess def" ||
           w == "readonly put" || w == "readonly def" || w == "put" || w == "def";
}

}  // namespace

bool Disassemble(std::string_view fontFile, std::string& source, std::string& error) {
    Parts parts;
    if (!Split(fontFile, parts, error)) return false;
    std::vector<std::uint8_t> plainBytes = Decrypt(parts.cipher, kEexecKey);
    if (plainBytes.size() < 4) {
        error = "encrypted part too short";
        return false;
    }
    std::string plain(plainBytes.begin() + 4, plainBytes.end());
    // A PFA's decoded part runs on into its trailer: keep what ends the font program.
    std::size_t close = plain.find("closefile");
    if (close != std::string::npos) {
        std::size_t end = close + 9;
        while (end < plain.size() && (plain[end] == '\r' || plain[end] == '\n')) ++end;
        plain.resize(end);
    }
    // This text should appear in any properly decrypted font, so its absence shows that the data
    // or its encryption is not as expected.
    if (plain.find("/Private") == std::string::npos) {
        error = "the encrypted part does not decrypt to a Private dictionary";
        return false;
    }
    const int lenIV = FindLenIV(plain);

    source = "# Disassembled by wxr-t1asm.\n@cleartext\n";
    CopyText(source, parts.cleartext);
    source += "@lenIV " + std::to_string(lenIV) + "\n@eexec\n";
    std::string rd = "RD", nd = "ND", np = "NP";
    std::size_t copied = 0;  // plain text up to here is in the source
    std::size_t i = 0;
    bool inText = true;
    while (i < plain.size()) {
        Entry e;
        // True after any white space, not just a line break, so entries that follow other words on
        // a line are found while a match inside a word is prevented.
        bool lineStart = i == 0 || IsSpace(plain[i - 1]);
        if (!lineStart || !MatchEntry(plain, i, e)) {
            ++i;
            continue;
        }
        if (e.textStart > copied) {
            // Without @text, the assembler would add these lines to the charstring of the entry
            // before them. Before the first entry it isn't needed, as @eexec has just been
            // written.
            if (!inText) source += "@text\n";
            CopyText(source, std::string_view(plain).substr(copied, e.textStart - copied));
        }
        std::vector<std::uint8_t> bytes(plain.begin() + static_cast<std::ptrdiff_t>(e.dataStart),
                                        plain.begin() + static_cast<std::ptrdiff_t>(e.dataStart + e.length));
        std::size_t after = e.dataStart + e.length;
        // The word that ends the entry, on the rest of its line.
        std::size_t at = after;
        while (at < plain.size() && (plain[at] == ' ' || plain[at] == '\t')) ++at;
        std::size_t lineEnd = at;
        while (lineEnd < plain.size() && plain[lineEnd] != '\n' && plain[lineEnd] != '\r') ++lineEnd;
        std::string closer(std::string_view(plain).substr(at, lineEnd - at));
        while (!closer.empty() && IsSpace(closer.back())) closer.pop_back();
        // Only a known closer that fills the rest of the line belongs to the entry. For "ND" the
        // copy resumes on the next line; any other text stays where it is and is copied as
        // ordinary text.
        if (IsCloser(closer)) {
            after = lineEnd;
            if (after < plain.size() && plain[after] == '\r') ++after;
            if (after < plain.size() && plain[after] == '\n') ++after;
        } else {
            closer.clear();
        }
        // Written ahead of the entry's own directive, because the assembler would treat a later
        // one as the end of that entry.
        if (e.rd != rd) { rd = e.rd; source += "@rd " + rd + "\n"; }
        std::string& want = e.isSubr ? np : nd;
        // Subroutines and glyphs keep separate closers. An empty closer gives a bare "@np" or
        // "@nd", which the assembler reads as no closing word.
        if (closer != want) { want = closer; source += std::string(e.isSubr ? "@np" : "@nd") + (closer.empty() ? "" : " ") + closer + "\n"; }

        std::string text;
        std::string keys;
        if (lenIV >= 0 && bytes.size() >= static_cast<std::size_t>(lenIV)) {
            std::vector<std::uint8_t> dec = Decrypt(bytes, kCharstringKey);
            // The leading bytes are dropped after decryption and not recorded; the assembler puts
            // zero bytes in their place.
            dec.erase(dec.begin(), dec.begin() + lenIV);
            text = DecodeCharstring(dec);
        } else if (lenIV < 0) {
            text = DecodeCharstring(bytes);
        } else {
            // Shorter than its leading bytes: kept byte for byte.
            keys = " lenIV=-1";
            // The key set above makes the assembler store these bytes unencrypted, so bytes 7 and
            // 200 become "#byte 7 #byte 200" and return unchanged.
            for (std::uint8_t b : bytes) text += (text.empty() ? "#byte " : " #byte ") + std::to_string(b);
        }
        source += (e.isSubr ? "@subr " : "@glyph ") + e.name + keys + "\n" + text + "\n";
        inText = false;
        copied = after;
        // The scan resumes after the entry, so its binary data is never searched for something
        // that looks like another entry.
        i = after;
    }
    // Copies what follows the last entry, or the whole text if no entry was found.
    if (copied < plain.size()) {
        if (!inText) source += "@text\n";
        CopyText(source, std::string_view(plain).substr(copied));
    }
    if (parts.trailerKnown) {
        source += "@trailer\n";
        CopyText(source, parts.trailer);
    }
    return true;
}

}  // namespace wxr::t1asm
