// The source reader and the three output forms.
#include <charconv>

#include "model/text.h"
#include "tools/t1asm/t1asm.h"

namespace wxr::t1asm {

namespace {

// Assembles Type 1 fonts from source text and gets the encrypted part of a finished font back as
// plain text. AssembleFont walks the source line by line and, by the current Section, gathers
// three strings: cleartext, encrypted-part text and trailer. A charstring entry is held in an
// Entry until the next directive or the end of the source, and only then encoded, encrypted and
// appended. WriteFontFile encrypts the gathered text as a whole and lays the parts out in one of
// the three forms. EexecPlaintext goes the other way, telling the forms apart by their bytes.
enum class Section { None, Cleartext, Eexec, Entry, Trailer };

// One @subr or @glyph being collected. It carries its own lenIV and line number because it is
// encoded later, when another directive has already been read.
struct Entry {
    bool isSubr = false;
    std::string name;      // glyph name or subroutine number text
    long announced = -1;   // length= override
    int lenIV = 4;
    std::string text;
    int line = 0;
};

// The words are views into s, not copies. The @nd and @np code relies on this to find its place in
// the line by pointer difference.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> w;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::size_t b = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > b) w.push_back(s.substr(b, i - b));
    }
    return w;
}

// from_chars takes no leading '+', so it is removed first. The number must fill the whole word:
// "12x", an empty word and a value too big for long are all refused.
bool ToLong(std::string_view s, long& v) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

bool IsHexDigit(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsWhite(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0; }

// The four leading plain bytes of the encrypted part, chosen so that the cipher bytes are
// neither hexadecimal digits nor white space: readers then tell binary from hexadecimal.
std::vector<std::uint8_t> LeadingBytes() {
    std::vector<std::uint8_t> plain;
    // r follows the cipher's running key, so each candidate is tested with the key byte it will
    // really meet.
    std::uint16_t r = kEexecKey;
    for (int i = 0; i < 4; ++i) {
        // The search always ends: p runs through all 256 values, each giving a different cipher
        // byte, and only 28 of those are refused (22 hexadecimal digits, 6 white space).
        for (int p = 0x55;; p = (p + 1) & 0xFF) {
            auto c = static_cast<std::uint8_t>(p ^ (r >> 8));
            if (!IsHexDigit(c) && !IsWhite(c)) {
                plain.push_back(static_cast<std::uint8_t>(p));
                // The next key depends on the cipher byte just chosen, so this has to match the
                // way Encrypt steps its key.
                r = NextKey(r, c);
                break;
            }
        }
    }
    return plain;
}

// Lowest byte first, as PFB segment lengths need: 0x1234 becomes 34 12 00 00.
void PutLE32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Type 1 is text and type 2 binary. The end marker, type 3, has no length field, so WriteFontFile
// writes it without this function.
void PfbSegment(std::string& out, int type, std::string_view data) {
    out.push_back(static_cast<char>(0x80));
    out.push_back(static_cast<char>(type));
    PutLE32(out, static_cast<std::uint32_t>(data.size()));
    out.append(data);
}

std::string DefaultTrailer() {
    std::string t;
    for (int i = 0; i < 8; ++i) t += std::string(64, '0') + "\n";
    t += "cleartomark\n";
    return t;
}

}  // namespace

// Stops at the first error and returns it with ok false and no bytes. Directives change the state
// for what follows them, so their order in the source matters.
Output AssembleFont(std::string_view source, const Options& options) {
    Output result;
    std::string cleartext, eexecText, trailer;
    bool trailerGiven = false;
    std::string rd = "RD", nd = "ND", np = "NP";
    int lenIV = 4;
    Section section = Section::None;
    // An entry interrupts the copied text; this remembers the section to go back to once the entry
    // is closed.
    Section textSection = Section::None;  // where copied lines go
    Entry entry;
    bool inEntry = false;
    int lineNo = 0;

    auto fail = [&](int line, const std::string& msg) {
        result.ok = false;
        result.error = "line " + std::to_string(line) + ": " + msg;
        return result;
    };

    // Finishes the open entry: encodes, encrypts and appends it to the encrypted text.
    auto flushEntry = [&]() -> bool {
        // Having no open entry counts as success, so this can be called before every directive and
        // again at the end.
        if (!inEntry) return true;
        inEntry = false;
        std::vector<std::uint8_t> plain;
        std::string err;
        if (!EncodeCharstring(entry.text, plain, err)) {
            // The line named is that of the @subr or @glyph directive, not the one inside the
            // charstring text where the token stands.
            result.error = "line " + std::to_string(entry.line) + ": " + err;
            return false;
        }
        std::vector<std::uint8_t> bytes = EncryptCharstring(plain, entry.lenIV);
        // Done after encryption, so padding bytes are raw zeros in the entry. With length=0 glyph
        // A becomes "/A 0 RD " and no bytes.
        if (entry.announced >= 0) bytes.resize(static_cast<std::size_t>(entry.announced), 0);
        // Taken after the resize, so the announced number and the bytes written agree.
        long len = static_cast<long>(bytes.size());
        // Exactly one space follows the rd word: the reading procedure skips one character and
        // then takes the next LEN bytes as they are.
        if (entry.isSubr)
            eexecText += "dup " + entry.name + " " + std::to_string(len) + " " + rd + " ";
        else
            eexecText += "/" + entry.name + " " + std::to_string(len) + " " + rd + " ";
        eexecText.append(bytes.begin(), bytes.end());
        const std::string& closer = entry.isSubr ? np : nd;
        eexecText += closer.empty() ? "\n" : " " + closer + "\n";
        return true;
    };

    std::size_t pos = 0;
    while (pos < source.size()) {
        std::size_t eol = source.find('\n', pos);
        std::string_view raw = source.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? source.size() : eol + 1;
        ++lineNo;
        // Copied lines lose a CR here and get a plain newline back, so CRLF sources give the same
        // font as LF ones.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

        // "@@" at the start marks a copied line. A lone "@" is a directive and is refused below as
        // empty.
        bool directive = !raw.empty() && raw[0] == '@' && !(raw.size() > 1 && raw[1] == '@');
        if (!directive) {
            std::string_view line = (raw.size() > 1 && raw[0] == '@') ? raw.substr(1) : raw;
            if (section == Section::Entry) {
                entry.text.append(line);
                entry.text += '\n';
            } else if (section == Section::Cleartext) {
                cleartext.append(line);
                cleartext += '\n';
            } else if (section == Section::Eexec) {
                eexecText.append(line);
                eexecText += '\n';
            } else if (section == Section::Trailer) {
                trailer.append(line);
                trailer += '\n';
            } else if (!TrimLine(line).empty() && TrimLine(line)[0] != '#') {
                return fail(lineNo, "text before the first section (@cleartext)");
            }
            continue;
        }

        auto words = Words(raw.substr(1));
        if (words.empty()) return fail(lineNo, "empty directive");
        std::string_view d = words[0];
        // The open entry is closed before the new directive takes effect, so @rd, @nd and @np
        // change only later entries.
        if (!flushEntry()) return result;
        // Without this, lines after a directive such as @lenIV would still count as charstring
        // text of the closed entry.
        if (section == Section::Entry) section = textSection;

        if (d == "cleartext") {
            section = Section::Cleartext;
        } else if (d == "eexec" || d == "text") {
            if (d == "text" && textSection != Section::Eexec) return fail(lineNo, "@text outside @eexec");
            section = textSection = Section::Eexec;
        } else if (d == "trailer") {
            section = textSection = Section::Trailer;
            trailerGiven = true;
        } else if (d == "lenIV") {
            long k = 0;
            if (words.size() != 2 || !ToLong(words[1], k) || k < -1 || k > 64)
                return fail(lineNo, "@lenIV wants a number from -1 to 64");
            lenIV = static_cast<int>(k);
        } else if (d == "rd") {
            if (words.size() != 2) return fail(lineNo, "@rd wants one word");
            rd = std::string(words[1]);
        } else if (d == "nd" || d == "np") {
            // The rest of the line: "ND", "|-", "noaccess def", or nothing at all.
            std::size_t after = static_cast<std::size_t>(d.data() - raw.data()) + d.size();
            // Cut from the raw line rather than from words, since the text may hold spaces: "@nd
            // noaccess def" gives "noaccess def". A bare "@nd" gives an empty string, which
            // flushEntry accepts.
            std::string_view rest = TrimLine(raw.substr(after));
            (d == "nd" ? nd : np) = std::string(rest);
        } else if (d == "subr" || d == "glyph") {
            if (textSection != Section::Eexec) return fail(lineNo, "entries belong in the @eexec part");
            if (words.size() < 2) return fail(lineNo, "@" + std::string(d) + " wants a " +
                                                          (d == "subr" ? "number" : "name"));
            entry = Entry{};
            entry.isSubr = d == "subr";
            entry.name = std::string(words[1]);
            // The current value is copied now; a lenIV= key below replaces it for this entry
            // alone.
            entry.lenIV = lenIV;
            entry.line = lineNo;
            long n = 0;
            // n serves only as a check. The number goes into the font as it was spelled.
            if (entry.isSubr && !ToLong(entry.name, n)) return fail(lineNo, "@subr wants a number");
            for (std::size_t k = 2; k < words.size(); ++k) {
                std::string_view kv = words[k];
                auto eq = kv.find('=');
                long v = 0;
                if (eq == std::string_view::npos || !ToLong(kv.substr(eq + 1), v))
                    return fail(lineNo, "bad key \"" + std::string(kv) + "\"");
                std::string_view key = kv.substr(0, eq);
                // A known key with a value out of range falls through to the same error as an
                // unknown key. A repeated key takes its last value.
                if (key == "length" && v >= 0) entry.announced = v;
                else if (key == "lenIV" && v >= -1 && v <= 64) entry.lenIV = static_cast<int>(v);
                else return fail(lineNo, "bad key \"" + std::string(kv) + "\"");
            }
            inEntry = true;
            section = Section::Entry;
        } else {
            return fail(lineNo, "unknown directive @" + std::string(d));
        }
    }
    // The last entry may have no directive after it to close it.
    if (!flushEntry()) return result;
    if (cleartext.empty()) return fail(lineNo, "no @cleartext part");

    // The header line.
    if (!options.header.empty()) {
        if (cleartext.rfind("%!", 0) == 0) {
            auto nl = cleartext.find('\n');
            // nl is always found, because every copied line was stored with a newline. The rest
            // starts at that newline, so the header needs none of its own.
            cleartext = options.header + cleartext.substr(nl);
        } else {
            cleartext = options.header + "\n" + cleartext;
        }
    }
    {
        std::string_view t = cleartext;
        // Only the view is shortened; the white space stays in the cleartext.
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ' || t.back() == '\t'))
            t.remove_suffix(1);
        if (t.size() < 5 || t.substr(t.size() - 5) != "eexec") cleartext += "currentfile eexec\n";
    }
    // An @trailer without lines gives an empty trailer, not the default one. The string from
    // DefaultTrailer lives until the call has returned, so the view of it stays valid.
    result.bytes = WriteFontFile(cleartext, eexecText, trailerGiven ? std::string_view(trailer) : DefaultTrailer(), options);
    result.ok = true;
    return result;
}

std::string WriteFontFile(std::string_view cleartext, std::string_view eexecText, std::string_view trailer,
                          const Options& options, std::string_view leading) {
    std::vector<std::uint8_t> plain =
        leading.empty() ? LeadingBytes() : std::vector<std::uint8_t>(leading.begin(), leading.end());
    // The leading bytes and the text must be encrypted in one run, as each cipher byte changes the
    // key for the next.
    plain.insert(plain.end(), eexecText.begin(), eexecText.end());
    std::vector<std::uint8_t> cipher = Encrypt(plain, kEexecKey);
    std::string_view cipherView(reinterpret_cast<const char*>(cipher.data()), cipher.size());

    std::string out;
    switch (options.form) {
        case Form::Pfb: {
            if (options.splitCleartext) {
                // The newline stays in the first segment. If there is none, nl + 1 wraps to 0 and
                // the first segment is empty.
                auto nl = cleartext.find('\n');
                PfbSegment(out, 1, std::string_view(cleartext).substr(0, nl + 1));
                PfbSegment(out, 1, std::string_view(cleartext).substr(nl + 1));
            } else {
                PfbSegment(out, 1, cleartext);
            }
            // Size 0 means one segment for everything. With a size of 400, 1000 bytes become
            // segments of 400, 400 and 200.
            std::size_t step = options.binarySegmentSize > 0 ? options.binarySegmentSize : cipherView.size();
            for (std::size_t at = 0; at < cipherView.size(); at += step)
                PfbSegment(out, 2, cipherView.substr(at, step));
            PfbSegment(out, 1, trailer);
            out.push_back(static_cast<char>(0x80));
            out.push_back(3);
            break;
        }
        case Form::PfaHex: {
            out = std::string(cleartext);
            static const char* kDigits = "0123456789abcdef";
            std::size_t col = 0;
            for (std::uint8_t c : cipher) {
                out.push_back(kDigits[c >> 4]);
                out.push_back(kDigits[c & 15]);
                col += 2;
                // col grows by two, so a line never breaks inside a byte: a length of 63 gives
                // lines of 64 digits.
                if (options.hexLineLength > 0 && col >= options.hexLineLength) {
                    out.push_back('\n');
                    col = 0;
                }
            }
            // Ends a line that is partly filled; a full one has its newline already.
            if (col != 0) out.push_back('\n');
            out += trailer;
            break;
        }
        case Form::PfaBinary: {
            out = std::string(cleartext);
            out.append(cipherView);
            out += "\n";
            out += trailer;
            break;
        }
    }
    return out;
}

// Gives an empty string when a PFA has no "eexec" or when fewer than four encrypted bytes are
// found.
std::string EexecPlaintext(std::string_view f) {
    std::vector<std::uint8_t> cipher;
    if (!f.empty() && static_cast<std::uint8_t>(f[0]) == 0x80) {
        std::size_t at = 0;
        // Ends at the type 3 marker, at a byte that isn't 0x80, or when no full six-byte header is
        // left.
        while (at + 6 <= f.size() && static_cast<std::uint8_t>(f[at]) == 0x80 && f[at + 1] != 3) {
            std::uint32_t len = 0;
            for (int i = 0; i < 4; ++i) len |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(f[at + 2 + i])) << (8 * i);
            // substr cuts a length that runs past the end of the file, and at then moves by the
            // bytes really there.
            std::string_view data = f.substr(at + 6, len);
            // Binary segments are joined before decryption, because the key runs on across their
            // borders.
            if (f[at + 1] == 2) cipher.insert(cipher.end(), data.begin(), data.end());
            at += 6 + data.size();
        }
    } else {
        std::size_t e = f.find("eexec");
        if (e == std::string_view::npos) return {};
        std::size_t at = e + 5;
        while (at < f.size() && (f[at] == '\r' || f[at] == '\n' || f[at] == ' ' || f[at] == '\t')) ++at;
        bool hex = at + 4 <= f.size();
        // Four hexadecimal digits in a row mean the hexadecimal form. LeadingBytes picks its bytes
        // so that a binary part fails this test.
        for (std::size_t i = at; i < at + 4 && i < f.size(); ++i) hex = hex && IsHexDigit(static_cast<std::uint8_t>(f[i]));
        if (hex) {
            // hi keeps the first digit of a pair, or -1 between pairs, so a line break may even
            // fall inside a pair. An odd digit at the end is dropped.
            int hi = -1;
            for (std::size_t i = at; i < f.size(); ++i) {
                auto c = static_cast<std::uint8_t>(f[i]);
                if (IsWhite(c)) continue;
                if (!IsHexDigit(c)) break;
                // Setting bit 0x20 turns capitals into small letters: 'B' becomes 'b', so 1 + 10 =
                // 11.
                int v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
                if (hi < 0) {
                    hi = v;
                } else {
                    cipher.push_back(static_cast<std::uint8_t>(hi * 16 + v));
                    hi = -1;
                }
            }
        } else {
            cipher.assign(f.begin() + static_cast<std::ptrdiff_t>(at), f.end());
        }
    }
    std::vector<std::uint8_t> plain = Decrypt(cipher, kEexecKey);
    if (plain.size() < 4) return {};
    // The four leading bytes can go only after decryption, since the key for the text depends on
    // them.
    return std::string(plain.begin() + 4, plain.end());
}

std::string Assemble(std::string_view source, const Options& options, std::string* error) {
    Output o = AssembleFont(source, options);
    // On success this empties the caller's string, so an old message does not linger.
    if (error) *error = o.error;
    return o.ok ? std::move(o.bytes) : std::string();
}

}  // namespace wxr::t1asm
