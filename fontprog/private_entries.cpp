// The entries of the Subrs array and the CharStrings dictionary: their numbers and names,
// lengths and decrypted bytes, handed one by one to the font program's sink.
#include "fontprog/private_entries.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model/type1_cipher.h"
#include "fontprog/font_reader.h"
#include "fontprog/font_stream.h"
#include "fontprog/program_sink.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "resources/strings.h"

namespace wxr {

namespace {

// A glyph program this long or longer is read and dropped.
constexpr std::int32_t kMaxGlyphBytes = 49152;  // 0xC000

// Whether a word starts the bytes of a charstring: the font's RD word or, when the font
// defines none, either of the usual ones, "RD" and "-|" (the default synonym, a text of
// several words, could never match one token).
bool IsCharstringWord(const FontReader& reader, std::string_view t) {
    if (t == SynonymWord(reader.words.rdWord.view())) return true;
    return !reader.words.rdDefined && (t == "RD" || t == "-|");
}

// Whether the current token starts the bytes of a charstring.
bool AtCharstringBytes(const FontReader& reader) {
    return reader.tok.tokenClass == tc::Word && IsCharstringWord(reader, reader.tok.token.view());
}

// The head of a CharStrings entry in its common form, "/name length RD " wholly in the run
// of plain bytes after the current token, each of its three tokens ended by a blank, the
// length a positive decimal of at most nine digits: taken at once, leaving the tokenizer
// and the stream as reading the three tokens one by one would (the name the last name, the
// length's values kept, the RD word the current token). False, with nothing taken, for
// anything else: the token-by-token reading reads it.
bool TakePlainEntryHead(FontReader& reader, std::int32_t& len, WholeGlyphName& name) {
    FontStream& s = reader.stream;
    const std::uint8_t* b = s.file.data();
    const std::size_t end = s.plainEnd;
    std::size_t i = s.filePos;
    const auto blanks = [&] {
        while (i < end && b[i] <= 32) ++i;
    };
    const auto word = [&] {
        while (i < end && plain_token::kWordByte.v[b[i]]) ++i;
    };
    blanks();
    if (i >= end || b[i] != '/') return false;
    const std::size_t nameFrom = ++i;
    word();
    const std::size_t nameLen = i - nameFrom;
    if (i >= end || b[i] > 32 || nameLen == 0 || nameLen > name.capacity()) return false;
    ++i;
    blanks();
    const std::size_t digitsFrom = i;
    std::uint32_t value = 0;
    while (i < end && static_cast<unsigned>(b[i] - '0') < 10) {
        value = value * 10 + static_cast<std::uint32_t>(b[i] - '0');
        ++i;
    }
    if (i >= end || b[i] > 32 || i == digitsFrom || i - digitsFrom > 9 || value == 0) return false;
    ++i;
    blanks();
    const std::size_t rdFrom = i;
    word();
    const std::size_t rdLen = i - rdFrom;
    if (i >= end || b[i] > 32 || rdLen == 0 || rdLen > reader.tok.token.capacity()) return false;
    const std::string_view rd(reinterpret_cast<const char*>(b + rdFrom), rdLen);
    if (!IsCharstringWord(reader, rd)) return false;
    // A word that may read as a number ("-|" starts like one) must be none.
    std::int32_t intValue = 0;
    float realValue = 0;
    if (plain_token::WordNumber(rd, intValue, realValue) != 0) return false;

    Tokenizer& t = reader.tok;
    t.lastName.len = static_cast<std::uint8_t>(nameLen);
    std::memcpy(t.lastName.data, b + nameFrom, nameLen);
    name.len = static_cast<std::uint8_t>(nameLen);
    std::memcpy(name.data, b + nameFrom, nameLen);
    t.token.len = static_cast<std::uint8_t>(rdLen);
    std::memcpy(t.token.data, b + rdFrom, rdLen);
    t.tokenClass = tc::Word;
    t.intValue = static_cast<std::int32_t>(value);
    t.realValue = static_cast<float>(t.intValue);
    s.filePos = i + 1;   // past the blank that ends the RD word
    s.position = static_cast<std::int32_t>(s.filePos);
    len = static_cast<std::int32_t>(value);
    return true;
}

// Whether a word of the run of plain bytes is the word that starts a charstring's bytes
// and reads as one: a word that may read as a number ("-|" starts like one) must be none.
bool IsPlainRdWord(const FontReader& reader, std::string_view rd) {
    if (!IsCharstringWord(reader, rd)) return false;
    std::int32_t intValue = 0;
    float realValue = 0;
    return plain_token::WordNumber(rd, intValue, realValue) == 0;
}

// A Subrs entry's head in its common form, "dup number length RD ", after at most two
// other words (the previous entry's NP word: "NP", "|" or "noaccess put"), wholly in the
// run of plain bytes, each token ended by a blank, the number and the length decimals of at
// most nine digits: taken at once when the number lies in the array and the length is one
// the sink takes (1 to 65535), leaving the tokenizer and the stream as reading the tokens
// one by one would (the length's values kept, the RD word the current token). False, with
// nothing taken, for anything else (a word that may end the array or read as a number
// among them): the token-by-token reading reads it.
bool TakePlainSubrHead(FontReader& reader, const FontProgramInfo& info, std::int32_t& number, std::int32_t& len) {
    FontStream& s = reader.stream;
    const std::uint8_t* b = s.file.data();
    const std::size_t end = s.plainEnd;
    std::size_t i = s.filePos;
    const auto blanks = [&] {
        while (i < end && b[i] <= 32) ++i;
    };
    const auto word = [&] {
        while (i < end && plain_token::kWordByte.v[b[i]]) ++i;
    };
    // A decimal ended by a blank, which is passed.
    const auto decimal = [&](std::uint32_t& value) {
        blanks();
        const std::size_t from = i;
        value = 0;
        while (i < end && static_cast<unsigned>(b[i] - '0') < 10) {
            value = value * 10 + static_cast<std::uint32_t>(b[i] - '0');
            ++i;
        }
        if (i >= end || b[i] > 32 || i == from || i - from > 9) return false;
        ++i;
        return true;
    };
    const std::string_view nd = SynonymWord(reader.words.ndWord.view());
    for (int words = 0;; ++words) {
        if (words > 2) return false;
        blanks();
        const std::size_t from = i;
        word();
        if (i >= end || b[i] > 32 || i == from) return false;
        const std::string_view w(reinterpret_cast<const char*>(b + from), i - from);
        ++i;
        if (w == "dup") break;
        // Any word that may read as a number (a digit, sign or point first) is left to the tokens.
        if (w == "def" || w == nd || plain_token::kLead.v[b[from]] != plain_token::kLeadWord) return false;
    }
    std::uint32_t n = 0, length = 0;
    if (!decimal(n) || n >= static_cast<std::uint32_t>(std::max<std::int32_t>(info.subrsCount, 0))) return false;
    if (!decimal(length) || length == 0 || length > 0xFFFF) return false;
    blanks();
    const std::size_t rdFrom = i;
    word();
    const std::size_t rdLen = i - rdFrom;
    if (i >= end || b[i] > 32 || rdLen == 0 || rdLen > reader.tok.token.capacity()) return false;
    if (!IsPlainRdWord(reader, std::string_view(reinterpret_cast<const char*>(b + rdFrom), rdLen))) return false;

    Tokenizer& t = reader.tok;
    t.token.len = static_cast<std::uint8_t>(rdLen);
    std::memcpy(t.token.data, b + rdFrom, rdLen);
    t.tokenClass = tc::Word;
    t.intValue = static_cast<std::int32_t>(length);
    t.realValue = static_cast<float>(t.intValue);
    s.filePos = i + 1;   // past the blank that ends the RD word
    s.position = static_cast<std::int32_t>(s.filePos);
    number = static_cast<std::int32_t>(n);
    len = static_cast<std::int32_t>(length);
    return true;
}

void SkipToCharstringBytes(FontReader& reader, Diagnostics& diag) {
    const bool trace = TokenTraceOn(reader);
    while (!diag.failed()) {
        ReadTokenInline(reader, diag, trace);
        if (diag.failed() || AtCharstringBytes(reader)) return;
    }
}

// Reads and drops n charstring bytes; a delimiter that ended the RD word is the first.
void DropBytes(FontReader& reader, Diagnostics& diag, std::int32_t n) {
    if (n > 0 && reader.tok.pushed != 0) {
        reader.tok.pushed = 0;
        --n;
    }
    for (std::int32_t i = 0; i < n && !diag.failed(); ++i) GetByte(reader, diag);
}

// Reads n charstring bytes and decrypts them (an unencrypted font, lenIV -1, keeps them).
// A delimiter that ended the RD word right before the bytes is their first byte.
bool ReadCharstringBytes(FontReader& reader, const FontProgramInfo& info, Diagnostics& diag, std::uint8_t* dst, std::size_t n) {
    FontStream& s = reader.stream;
    // The common case: the bytes lie wholly in the run of plain bytes, no delimiter pending;
    // they are decrypted straight from the file's buffer.
    if (reader.tok.pushed == 0 && info.lenIV >= 0 && s.filePos <= s.plainEnd && n <= s.plainEnd - s.filePos) {
        DecryptCopy(s.file.data() + s.filePos, dst, n, kCharstringKey);
        s.filePos += n;
        s.position = static_cast<std::int32_t>(s.filePos);
        return !diag.failed();
    }
    std::size_t got = 0;
    if (n > 0 && reader.tok.pushed != 0) {
        dst[got++] = static_cast<std::uint8_t>(reader.tok.pushed);
        reader.tok.pushed = 0;
    }
    got += GetBytes(reader, diag, dst + got, n - got);
    if (info.lenIV >= 0) DecryptCharstring(dst, got);
    return got == n && !diag.failed();
}

// Reads tokens up to the next "dup" of the array; false at the array's end (its ND word,
// "def" or a literal name) or on a failure, so that an array with fewer entries than
// announced does not swallow the dictionary entries after it.
bool SkipToDup(FontReader& reader, Diagnostics& diag) {
    // The ND word stays as it is while the tokens are read.
    const std::string_view nd = SynonymWord(reader.words.ndWord.view());
    const bool trace = TokenTraceOn(reader);
    for (;;) {
        ReadTokenInline(reader, diag, trace);
        if (diag.failed()) return false;
        const std::string_view t = reader.tok.token.view();
        if (t == "dup") return true;
        if (reader.tok.tokenClass == tc::Name) {
            HoldToken(reader);   // the next key of the dictionary, for the dictionary reader
            return false;
        }
        if (t == "def" || t == nd || StreamDone(reader)) return false;
    }
}

// What reading one entry of a Subrs array gave.
enum class SubrEntryRead { Stop, Entry, EndOfList };

// One entry of a Subrs array. sink: where the bytes go (first array), or none to drop them.
// Stop: the job must stop; EndOfList: the array has no more entries.
// inRange: the entry's number lies inside the array (an entry outside it is skipped with its
// bytes and does not use up one of the array's entries).
SubrEntryRead ReadSubrEntry(FontReader& reader, FontProgramInfo& info, Diagnostics& diag, FontProgramSink* sink, bool* inRange = nullptr) {
    constexpr SubrEntryRead kStop = SubrEntryRead::Stop;
    if (inRange) *inRange = false;
    const bool trace = TokenTraceOn(reader);
    std::int32_t fastNumber = 0, fastLen = 0;
    if (sink && !trace && !diag.failed() && !reader.tok.held && reader.tok.pushed == 0 && !StreamDone(reader) &&
        TakePlainSubrHead(reader, info, fastNumber, fastLen)) {
        if (inRange) *inRange = true;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fastLen));
        if (!ReadCharstringBytes(reader, info, diag, bytes.data(), bytes.size())) return kStop;
        sink->Subr(static_cast<std::int16_t>(fastNumber), std::move(bytes));
        reader.progress.setNumber(ProgressControl::SubrsCounter, info.subrCounter);
        if (diag.failed()) return kStop;
        ++info.subrCounter;
        return SubrEntryRead::Entry;
    }
    if (!SkipToDup(reader, diag)) return diag.failed() ? kStop : SubrEntryRead::EndOfList;
    ReadValueTokenInline(reader, diag, trace);
    if (diag.failed()) return kStop;
    if (!TokenIsInteger(reader)) {
        if (reader.tok.tokenClass == tc::Name) HoldToken(reader);
        return SubrEntryRead::EndOfList;
    }
    const std::int32_t number = reader.tok.intValue;
    if (number < 0 || number >= info.subrsCount) {
        if (diag.StrictLevel > 0) {
            diag.fail(err::SubrRange, std::string(LoadString(err::SubrRange, reader.settings.language)) +
                                             std::to_string(info.subrCounter));
            return kStop;
        }
        ReadValueTokenInline(reader, diag, trace);
        std::int32_t len = TokenIsInteger(reader) ? reader.tok.intValue : 0;
        SkipToCharstringBytes(reader, diag);
        DropBytes(reader, diag, len);
    } else {
        if (inRange) *inRange = true;
        ReadValueTokenInline(reader, diag, trace);
        std::int32_t len = TokenIsInteger(reader) ? reader.tok.intValue : 0;
        if (len < 0) len = 0;
        if (len == 0) {
            if (diag.StrictLevel > 0) {
                diag.fail(err::SubrZeroLength,
                             std::string(LoadString(err::SubrZeroLength, reader.settings.language)) +
                                 std::to_string(info.subrCounter));
                return kStop;
            }
        } else {
            SkipToCharstringBytes(reader, diag);
            if (diag.failed()) return kStop;
            if (!sink || len > 0xFFFF) {
                DropBytes(reader, diag, len);
            } else {
                std::vector<std::uint8_t> bytes(static_cast<std::size_t>(len));
                if (!ReadCharstringBytes(reader, info, diag, bytes.data(), bytes.size())) return kStop;
                sink->Subr(static_cast<std::int16_t>(number), std::move(bytes));
                reader.progress.setNumber(ProgressControl::SubrsCounter, info.subrCounter);
            }
        }
    }
    if (diag.failed()) return kStop;
    ++info.subrCounter;
    return SubrEntryRead::Entry;
}

// Reads the glyph name and length of one CharStrings entry; false when the job must stop.
// done: "end" was met. len: the charstring length, or -1 for an entry without bytes.
bool ReadEntryHead(FontReader& reader, FontProgramInfo& info, Diagnostics& diag, bool& done, std::int32_t& len, WholeGlyphName& name) {
    const bool trace = TokenTraceOn(reader);
    done = false;
    len = -1;
    if (!trace && !diag.failed() && !reader.tok.held && reader.tok.pushed == 0 && reader.tok.tokenClass != tc::Name &&
        reader.tok.token != "end" && !StreamDone(reader) && TakePlainEntryHead(reader, len, name)) {
        reader.progress.setNumber(ProgressControl::CharsCounter, info.glyphCounter);
        return true;
    }
    // The current token may already be the name (an entry without its ND word).
    for (;;) {
        if (diag.failed()) return false;
        if (reader.tok.tokenClass == tc::Name) break;
        if (reader.tok.token == "end") {
            done = true;
            return true;
        }
        if (StreamDone(reader)) {
            // The data ends inside the CharStrings dictionary: the font was cut short.
            diag.fail(err::UnexpectedEof);
            return false;
        }
        ReadTokenInline(reader, diag, trace);
    }
    // The name's bytes only: the sink and the complaints take its view.
    name.len = reader.tok.token.len;
    std::memcpy(name.data, reader.tok.token.data, name.len);
    ReadValueTokenInline(reader, diag, trace);
    if (diag.failed()) return false;
    const bool isInt = TokenIsInteger(reader);
    if (!isInt)   // the complaint's text is made only when there is one
        diag.complain(false,
                 std::string("CHARS: /") + std::string(reader.tok.lastName.view()) + " " + std::string(reader.tok.token.view()));
    if (diag.failed()) return false;
    len = isInt ? reader.tok.intValue : 0;
    if (len <= 0) {
        if (diag.StrictLevel > 0) {
            diag.fail(err::ZeroLengthGlyph, std::string(LoadString(err::ZeroLengthGlyph, reader.settings.language)) +
                                                   std::string(name.view()));
            return false;
        }
        len = -1;
        ++info.glyphCounter;
        return true;
    }
    reader.progress.setNumber(ProgressControl::CharsCounter, info.glyphCounter);
    SkipToCharstringBytes(reader, diag);
    return !diag.failed();
}

// bytes and name: the glyph program and the glyph's name, kept from entry to entry.
bool ReadCharStringEntry(FontReader& reader, FontProgramInfo& info, Diagnostics& diag, FontProgramSink& sink, std::vector<std::uint8_t>& bytes,
                         WholeGlyphName& name) {
    bool done = false;
    std::int32_t len = 0;
    if (!ReadEntryHead(reader, info, diag, done, len, name)) return false;
    if (done || len < 0) return true;
    if (len >= kMaxGlyphBytes) {
        DropBytes(reader, diag, len);
    } else {
        bytes.resize(static_cast<std::size_t>(len));
        if (!ReadCharstringBytes(reader, info, diag, bytes.data(), bytes.size())) return false;
        if (!sink.CharString(static_cast<std::int16_t>(info.glyphCounter), name.view(), bytes) &&
            diag.failed())
            return false;
    }
    if (diag.failed()) return false;
    ++info.glyphCounter;
    return true;
}

bool SkipCharStringEntry(FontReader& reader, FontProgramInfo& info, Diagnostics& diag) {
    bool done = false;
    std::int32_t len = 0;
    WholeGlyphName name;
    if (!ReadEntryHead(reader, info, diag, done, len, name)) return false;
    if (done || len < 0) return true;
    DropBytes(reader, diag, len);
    if (diag.failed()) return false;
    reader.progress.setNumber(ProgressControl::CharsCounter, info.glyphCounter);
    ++info.glyphCounter;
    return true;
}

// Reads up to count Subrs entries without keeping them, to the end of their array; false
// when the job must stop.
bool PassOverSubrs(FontReader& reader, FontProgramInfo& info, Diagnostics& diag, std::int32_t count) {
    for (std::int32_t j = 0; j < count && !diag.failed(); ++j) {
        const SubrEntryRead r = ReadSubrEntry(reader, info, diag, nullptr);
        if (r == SubrEntryRead::Stop) return false;
        if (r == SubrEntryRead::EndOfList) break;
        if (reader.progress.poll(diag)) return false;
    }
    return !diag.failed();
}

}  // namespace

void DecryptCharstring(std::uint8_t* bytes, std::size_t n) {
    DecryptInPlace(bytes, n, kCharstringKey);
}

bool ReadSubrs(FontReader& reader, FontProgramInfo& info, Diagnostics& diag, FontProgramSink& sink) {
    if (reader.subrsRead) return SkipSubrs(reader, info, diag);
    sink.HeaderRead();
    if (diag.failed()) return false;
    diag.complain(TokenIsNumber(reader), "Subrs");
    if (diag.failed()) return false;
    const std::int32_t declared = TokenIsNumber(reader) ? reader.tok.intValue : 0;
    std::int32_t count = declared < 0 ? 0 : declared;
    if (count > kMaxSubrs) count = kMaxSubrs;
    info.subrsCount = static_cast<std::int16_t>(count);
    info.subrCounter = 0;
    reader.progress.setText(ProgressControl::StageLine, LoadString(str::ReadingSubrs, reader.settings.language));
    sink.SubrsBegin(count);

    // Entries are read up to the declared number of entries inside the array; entries
    // numbered outside it are skipped with their bytes, and an array declared beyond the
    // table's range is read to its end, so the stream stays in step with the font.
    const bool toTheEnd = declared > kMaxSubrs;
    for (std::int32_t read = 0; toTheEnd || read < count;) {
        bool inRange = false;
        const SubrEntryRead r = ReadSubrEntry(reader, info, diag, &sink, &inRange);
        if (r == SubrEntryRead::Stop) return false;
        if (r == SubrEntryRead::EndOfList) break;
        if (inRange) ++read;
        if (reader.progress.poll(diag)) return false;
    }
    if (!sink.SubrsEnd()) return false;
    reader.subrsRead = true;
    return !diag.failed();
}

// A further Subrs array in the same font program: the first one is the one converted and
// written, so the later ones are passed over entry by entry. Converting each again would
// cost the declared size every time, which a small crafted font can repeat many times.
bool SkipSubrs(FontReader& reader, FontProgramInfo& info, Diagnostics& diag) {
    return PassOverSubrs(reader, info, diag, TokenIsNumber(reader) ? reader.tok.intValue : 0);
}

void CheckSecondSubrs(FontReader& reader, FontProgramInfo& info, Diagnostics& diag) {
    if (!reader.subrsRead || reader.tok.token != "FontDirectory") return;
    SkipUntil(reader, diag, "Subrs");
    const std::int16_t count = ReadInteger(reader, diag, reader.settings.language);
    info.subrCounter = 0;
    PassOverSubrs(reader, info, diag, count);
}

bool ReadCharStrings(FontReader& reader, FontProgramInfo& info, Diagnostics& diag, FontProgramSink& sink) {
    sink.HeaderRead();
    if (diag.failed()) return false;
    // The count is the value token when the dictionary reader has taken it, else the next.
    if (!TokenIsNumber(reader)) ReadValueToken(reader, diag);
    if (diag.failed()) return false;
    if (!TokenIsNumber(reader)) {
        diag.fail(err::NoCharStringsSize);
        return false;
    }
    reader.glyphCount = static_cast<std::int16_t>(reader.tok.intValue);
    if (reader.glyphCount <= 0) {
        // No glyph can follow: the font would reach the host empty.
        diag.fail(err::NoCharStringsSize);
        return false;
    }
    info.glyphCounter = 0;
    reader.progress.setText(ProgressControl::StageLine, LoadString(str::ReadingGlyphs, reader.settings.language));
    sink.CharStringsBegin();
    std::vector<std::uint8_t> bytes;   // one glyph program at a time
    WholeGlyphName name;               // and its name
    const bool trace = TokenTraceOn(reader);
    for (;;) {
        if (!ReadCharStringEntry(reader, info, diag, sink, bytes, name)) return false;
        if (reader.progress.poll(diag)) return false;
        if (reader.tok.token == "end") break;
        ReadTokenInline(reader, diag, trace);
        if (diag.failed()) return false;
        if (reader.tok.token == "end") break;
        if (info.glyphCounter >= static_cast<std::uint16_t>(reader.glyphCount)) break;
    }
    // Entries beyond the announced count are read and dropped up to the dictionary's end.
    while (reader.tok.token != "end") {
        if (!SkipCharStringEntry(reader, info, diag)) return false;
        if (reader.tok.token == "end") break;
        ReadToken(reader, diag);
        if (diag.failed()) return false;
    }
    sink.CharStringsEnd();
    reader.charStringsDone = true;
    return !diag.failed();
}

}  // namespace wxr
