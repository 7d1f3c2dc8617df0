// The entries of the Subrs array and the CharStrings dictionary: their numbers and names,
// lengths and decrypted bytes, handed one by one to the font program's sink.
#include "fontprog/private_entries.h"

#include <cstring>
#include <string>
#include <vector>

#include "model/job.h"
#include "model/type1_cipher.h"
#include "fontprog/font_stream.h"
#include "fontprog/program_sink.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "resources/strings.h"
#include "model/progress_sink.h"

namespace wxr {

namespace {

// A glyph program this long or longer is read and dropped.
constexpr std::int32_t kMaxGlyphBytes = 49152;  // 0xC000

// Whether the current token starts the bytes of a charstring: the font's RD word or, when
// the font defines none, either of the usual ones, "RD" and "-|" (the default synonym, a
// text of several words, could never match one token).
bool AtCharstringBytes(const ImportJob& job) {
    const std::string_view t = job.reading.tok.token.view();
    if (job.reading.tok.tokenClass != tc::Word) return false;
    if (t == SynonymWord(job.reading.words.RdWord.view())) return true;
    return !job.reading.words.rdDefined && (t == "RD" || t == "-|");
}

void SkipToCharstringBytes(ImportJob& job) {
    const bool trace = TokenTraceOn(job.reading);
    while (!job.failed()) {
        ReadTokenInline(job.reading, job.status, trace);
        if (job.failed() || AtCharstringBytes(job)) return;
    }
}

// Reads and drops n charstring bytes; a delimiter that ended the RD word is the first.
void DropBytes(ImportJob& job, std::int32_t n) {
    if (n > 0 && job.reading.tok.pushed != 0) {
        job.reading.tok.pushed = 0;
        --n;
    }
    for (std::int32_t i = 0; i < n && !job.failed(); ++i) GetByte(job.reading, job.status);
}

// Reads n charstring bytes and decrypts them (an unencrypted font, lenIV -1, keeps them).
// A delimiter that ended the RD word right before the bytes is their first byte.
bool ReadCharstringBytes(ImportJob& job, std::uint8_t* dst, std::size_t n) {
    std::size_t got = 0;
    if (n > 0 && job.reading.tok.pushed != 0) {
        dst[got++] = static_cast<std::uint8_t>(job.reading.tok.pushed);
        job.reading.tok.pushed = 0;
    }
    got += GetBytes(job.reading, job.status, dst + got, n - got);
    if (job.reading.lenIV >= 0) DecryptCharstring(dst, got);
    return got == n && !job.failed();
}

// Reads tokens up to the next "dup" of the array; false at the array's end (its ND word,
// "def" or a literal name) or on a failure, so that an array with fewer entries than
// announced does not swallow the dictionary entries after it.
bool SkipToDup(ImportJob& job) {
    // The ND word stays as it is while the tokens are read.
    const std::string_view nd = SynonymWord(job.reading.words.NdWord.view());
    const bool trace = TokenTraceOn(job.reading);
    for (;;) {
        ReadTokenInline(job.reading, job.status, trace);
        if (job.failed()) return false;
        const std::string_view t = job.reading.tok.token.view();
        if (t == "dup") return true;
        if (job.reading.tok.tokenClass == tc::Name) {
            HoldToken(job.reading);   // the next key of the dictionary, for the dictionary reader
            return false;
        }
        if (t == "def" || t == nd || StreamDone(job.reading)) return false;
    }
}

// What reading one entry of a Subrs array gave.
enum class SubrEntryRead { Stop, Entry, EndOfList };

// One entry of a Subrs array. sink: where the bytes go (first array), or none to drop them.
// Stop: the job must stop; EndOfList: the array has no more entries.
// inRange: the entry's number lies inside the array (an entry outside it is skipped with its
// bytes and does not use up one of the array's entries).
SubrEntryRead ReadSubrEntry(ImportJob& job, FontProgramSink* sink, bool* inRange = nullptr) {
    constexpr SubrEntryRead kStop = SubrEntryRead::Stop;
    if (inRange) *inRange = false;
    if (!SkipToDup(job)) return job.failed() ? kStop : SubrEntryRead::EndOfList;
    const bool trace = TokenTraceOn(job.reading);
    ReadValueTokenInline(job.reading, job.status, trace);
    if (job.failed()) return kStop;
    if (!TokenIsInteger(job.reading)) {
        if (job.reading.tok.tokenClass == tc::Name) HoldToken(job.reading);
        return SubrEntryRead::EndOfList;
    }
    const std::int32_t number = job.reading.tok.intValue;
    if (number < 0 || number >= job.reading.SubrsCount) {
        if (job.status.StrictLevel > 0) {
            job.SetError(err::SubrRange, std::string(LoadString(err::SubrRange, job.setup.language)) +
                                             std::to_string(job.reading.subrCounter));
            return kStop;
        }
        ReadValueTokenInline(job.reading, job.status, trace);
        std::int32_t len = TokenIsInteger(job.reading) ? job.reading.tok.intValue : 0;
        SkipToCharstringBytes(job);
        DropBytes(job, len);
    } else {
        if (inRange) *inRange = true;
        ReadValueTokenInline(job.reading, job.status, trace);
        std::int32_t len = TokenIsInteger(job.reading) ? job.reading.tok.intValue : 0;
        if (len < 0) len = 0;
        if (len == 0) {
            if (job.status.StrictLevel > 0) {
                job.SetError(err::SubrZeroLength,
                             std::string(LoadString(err::SubrZeroLength, job.setup.language)) +
                                 std::to_string(job.reading.subrCounter));
                return kStop;
            }
        } else {
            SkipToCharstringBytes(job);
            if (job.failed()) return kStop;
            if (!sink || len > 0xFFFF) {
                DropBytes(job, len);
            } else {
                std::vector<std::uint8_t> bytes(static_cast<std::size_t>(len));
                if (!ReadCharstringBytes(job, bytes.data(), bytes.size())) return kStop;
                sink->Subr(static_cast<std::int16_t>(number), std::move(bytes));
                SetProgressNumber(job, ProgressControl::SubrsCounter, job.reading.subrCounter);
            }
        }
    }
    if (job.failed()) return kStop;
    ++job.reading.subrCounter;
    return SubrEntryRead::Entry;
}

// Reads the glyph name and length of one CharStrings entry; false when the job must stop.
// done: "end" was met. len: the charstring length, or -1 for an entry without bytes.
bool ReadEntryHead(ImportJob& job, bool& done, std::int32_t& len, WholeGlyphName& name) {
    const bool trace = TokenTraceOn(job.reading);
    done = false;
    len = -1;
    // The current token may already be the name (an entry without its ND word).
    for (;;) {
        if (job.failed()) return false;
        if (job.reading.tok.tokenClass == tc::Name) break;
        if (job.reading.tok.token == "end") {
            done = true;
            return true;
        }
        if (StreamDone(job.reading)) {
            // The data ends inside the CharStrings dictionary: the font was cut short.
            job.SetError(err::UnexpectedEof);
            return false;
        }
        ReadTokenInline(job.reading, job.status, trace);
    }
    // The name's bytes only: the sink and the complaints take its view.
    name.len = job.reading.tok.token.len;
    std::memcpy(name.data, job.reading.tok.token.data, name.len);
    ReadValueTokenInline(job.reading, job.status, trace);
    if (job.failed()) return false;
    const bool isInt = TokenIsInteger(job.reading);
    if (!isInt)   // the complaint's text is made only when there is one
        Complain(job, false,
                 std::string("CHARS: /") + std::string(job.reading.tok.LastName.view()) + " " + std::string(job.reading.tok.token.view()));
    if (job.failed()) return false;
    len = isInt ? job.reading.tok.intValue : 0;
    if (len <= 0) {
        if (job.status.StrictLevel > 0) {
            job.SetError(err::ZeroLengthGlyph, std::string(LoadString(err::ZeroLengthGlyph, job.setup.language)) +
                                                   std::string(name.view()));
            return false;
        }
        len = -1;
        ++job.reading.glyphCounter;
        return true;
    }
    SetProgressNumber(job, ProgressControl::CharsCounter, job.reading.glyphCounter);
    SkipToCharstringBytes(job);
    return !job.failed();
}

// bytes and name: the glyph program and the glyph's name, kept from entry to entry.
bool ReadCharStringEntry(ImportJob& job, FontProgramSink& sink, std::vector<std::uint8_t>& bytes,
                         WholeGlyphName& name) {
    bool done = false;
    std::int32_t len = 0;
    if (!ReadEntryHead(job, done, len, name)) return false;
    if (done || len < 0) return true;
    if (len >= kMaxGlyphBytes) {
        DropBytes(job, len);
    } else {
        bytes.resize(static_cast<std::size_t>(len));
        if (!ReadCharstringBytes(job, bytes.data(), bytes.size())) return false;
        if (!sink.CharString(static_cast<std::int16_t>(job.reading.glyphCounter), name.view(), bytes) &&
            job.failed())
            return false;
    }
    if (job.failed()) return false;
    ++job.reading.glyphCounter;
    return true;
}

bool SkipCharStringEntry(ImportJob& job) {
    bool done = false;
    std::int32_t len = 0;
    WholeGlyphName name;
    if (!ReadEntryHead(job, done, len, name)) return false;
    if (done || len < 0) return true;
    DropBytes(job, len);
    if (job.failed()) return false;
    SetProgressNumber(job, ProgressControl::CharsCounter, job.reading.glyphCounter);
    ++job.reading.glyphCounter;
    return true;
}

// Reads up to count Subrs entries without keeping them, to the end of their array; false
// when the job must stop.
bool PassOverSubrs(ImportJob& job, std::int32_t count) {
    for (std::int32_t j = 0; j < count && !job.failed(); ++j) {
        const SubrEntryRead r = ReadSubrEntry(job, nullptr);
        if (r == SubrEntryRead::Stop) return false;
        if (r == SubrEntryRead::EndOfList) break;
        if (PollProgress(job)) return false;
    }
    return !job.failed();
}

}  // namespace

void DecryptCharstring(std::uint8_t* bytes, std::size_t n) {
    DecryptInPlace(bytes, n, kCharstringKey);
}

bool ReadSubrs(ImportJob& job, FontProgramSink& sink) {
    if (job.reading.subrsRead) return SkipSubrs(job);
    sink.HeaderRead();
    if (job.failed()) return false;
    Complain(job, TokenIsNumber(job.reading), "Subrs");
    if (job.failed()) return false;
    const std::int32_t declared = TokenIsNumber(job.reading) ? job.reading.tok.intValue : 0;
    std::int32_t count = declared < 0 ? 0 : declared;
    if (count > kMaxSubrs) count = kMaxSubrs;
    job.reading.SubrsCount = static_cast<std::int16_t>(count);
    job.reading.subrCounter = 0;
    job.font.subrs.assign(static_cast<std::size_t>(count) + kSubrTableSpare, SubrEntry{});
    job.font.subrCallCount = 0;
    SetProgressText(job, ProgressControl::StageLine, LoadString(str::ReadingSubrs, job.setup.language));
    sink.SubrsBegin(count);

    // Entries are read up to the declared number of entries inside the array; entries
    // numbered outside it are skipped with their bytes, and an array declared beyond the
    // table's range is read to its end, so the stream stays in step with the font.
    const bool toTheEnd = declared > kMaxSubrs;
    for (std::int32_t read = 0; toTheEnd || read < count;) {
        bool inRange = false;
        const SubrEntryRead r = ReadSubrEntry(job, &sink, &inRange);
        if (r == SubrEntryRead::Stop) return false;
        if (r == SubrEntryRead::EndOfList) break;
        if (inRange) ++read;
        if (PollProgress(job)) return false;
    }
    if (!sink.SubrsEnd()) return false;
    job.reading.subrsRead = true;
    return !job.failed();
}

// A further Subrs array in the same font program: the first one is the one converted and
// written, so the later ones are passed over entry by entry. Converting each again would
// cost the declared size every time, which a small crafted font can repeat many times.
bool SkipSubrs(ImportJob& job) {
    return PassOverSubrs(job, TokenIsNumber(job.reading) ? job.reading.tok.intValue : 0);
}

void CheckSecondSubrs(ImportJob& job) {
    if (!job.reading.subrsRead || job.reading.tok.token != "FontDirectory") return;
    SkipUntil(job.reading, job.status, "Subrs");
    const std::int16_t count = ReadInteger(job.reading, job.status, job.setup.language);
    job.reading.subrCounter = 0;
    PassOverSubrs(job, count);
}

bool ReadCharStrings(ImportJob& job, FontProgramSink& sink) {
    sink.HeaderRead();
    if (job.failed()) return false;
    // The count is the value token when the dictionary reader has taken it, else the next.
    if (!TokenIsNumber(job.reading)) ReadValueToken(job.reading, job.status);
    if (job.failed()) return false;
    if (!TokenIsNumber(job.reading)) {
        job.SetError(err::NoCharStringsSize);
        return false;
    }
    job.reading.GlyphCount = static_cast<std::int16_t>(job.reading.tok.intValue);
    if (job.reading.GlyphCount <= 0) {
        // No glyph can follow: the font would reach the host empty.
        job.SetError(err::NoCharStringsSize);
        return false;
    }
    job.reading.glyphCounter = 0;
    SetProgressText(job, ProgressControl::StageLine, LoadString(str::ReadingGlyphs, job.setup.language));
    sink.CharStringsBegin();
    std::vector<std::uint8_t> bytes;   // one glyph program at a time
    WholeGlyphName name;               // and its name
    const bool trace = TokenTraceOn(job.reading);
    for (;;) {
        if (!ReadCharStringEntry(job, sink, bytes, name)) return false;
        if (PollProgress(job)) return false;
        if (job.reading.tok.token == "end") break;
        ReadTokenInline(job.reading, job.status, trace);
        if (job.failed()) return false;
        if (job.reading.tok.token == "end") break;
        if (job.reading.glyphCounter >= static_cast<std::uint16_t>(job.reading.GlyphCount)) break;
    }
    // Entries beyond the announced count are read and dropped up to the dictionary's end.
    while (job.reading.tok.token != "end") {
        if (!SkipCharStringEntry(job)) return false;
        if (job.reading.tok.token == "end") break;
        ReadToken(job.reading, job.status);
        if (job.failed()) return false;
    }
    sink.CharStringsEnd();
    job.reading.charStringsDone = true;
    return !job.failed();
}

}  // namespace wxr
