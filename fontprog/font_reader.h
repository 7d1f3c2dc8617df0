// The reading of a font program or a companion text file: the byte stream, the tokenizer,
// the procedure words, the reading's counters and its fixed choices. Its owner makes one
// for each file it reads (the import pipeline for the font program, the file dialog's
// header read, the metrics readers for their text files).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/import_options.h"
#include "model/language.h"
#include "model/progress_sink.h"
#include "model/text.h"

namespace wxr {

// An allocator whose new elements are left unset: a buffer that a file is read into at
// once (and cut to what was read) need not be filled with zeros first.
template <typename T>
struct UnfilledAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnfilledAllocator<U>;
    };
    UnfilledAllocator() = default;
    template <typename U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The bytes of a file read whole.
using FileBytes = std::vector<std::uint8_t, UnfilledAllocator<std::uint8_t>>;

// The byte source for the font program (PFB or PFA, eexec decrypted) and for the AFM
// and INF companion files (plain text).
struct FontStream {
    // The open file, read whole: one pass over its bytes, no further copies.
    FileBytes file;
    std::size_t filePos = 0;       // next byte of `file` to take
    bool isOpen = false;
    std::string path;

    std::int16_t status = -2;      // 0 ok, -2 not opened, -3 read past the end, other: read error
    std::int32_t position = 0;     // bytes taken from the file so far
    std::int32_t end = 0;          // where the font program ends
    bool decodingOn = false;
    bool isPfa = false;
    bool multiSegment = false;
    bool eexecActive = false;
    bool hexEexec = false;
    std::int32_t seg1Start = 0, seg1Len = 0, seg1End = 0;
    std::int32_t seg2Start = 0, seg2Len = 0, seg2End = 0;
    std::int32_t seg3Start = 0, seg3Len = 0, seg3End = 0;
    std::int32_t curTextEnd = 0, curBinEnd = 0;   // multiSegment bookkeeping
    std::int32_t randomEnd = 0;
    std::uint16_t key = 55665;     // running eexec key

    // Reading state beyond the fields above.
    bool isPfb = false;            // a font program in PFB form is open
    bool textStream = false;       // a companion file is open (no decoding)
    bool inBinary = false;         // PFB: the current segment is a binary one
    bool readFailed = false;       // the file could not be read whole: reads beyond give 8403
    std::size_t plainEnd = 0;      // bytes before this offset go out unchanged (fast path)
    std::size_t segEnd = 0;        // PFB: offset just after the current segment's data
    std::size_t blankEnd = 0;      // PFB: a segment header before this offset goes out as blanks
    std::size_t dataEnd = 0;       // offset where the font program's bytes end
    int randomLeft = 0;            // leading decrypted bytes still to set aside as randomBytes
    // A run of binary eexec bytes is decrypted in place, whole, once its random bytes are set
    // aside: the bytes [runStart, runEnd) of `file` hold plain text from then on, and go out
    // through the plain fast path. runKey is the key the run started with (a PFA's eexec met
    // again restores the encrypted bytes from it).
    std::size_t runStart = 0, runEnd = 0;
    std::uint16_t runKey = 0;
};

namespace tc {  // TokenClass values
constexpr std::uint8_t Word = 1;
constexpr std::uint8_t String = 2;
constexpr std::uint8_t LBrace = 3;
constexpr std::uint8_t RBrace = 4;
constexpr std::uint8_t LBracket = 5;
constexpr std::uint8_t RBracket = 6;
constexpr std::uint8_t Comment = 8;
constexpr std::uint8_t Name = 9;
constexpr std::uint8_t Integer = 10;
constexpr std::uint8_t Real = 11;
constexpr std::uint8_t LongComment = 100;
}  // namespace tc

struct Tokenizer {
    FixedText<255> token;
    std::uint8_t tokenClass = 0;
    FixedText<255> lastName;
    std::int32_t intValue = 0;
    float realValue = 0;
    char pushed = 0;          // pending delimiter, 0 for none
    bool boolValue = false;
    bool held = false;        // the next ReadToken gives the current token again
    bool trace = false;       // every token goes to standard output (the option, set by the stream's open)
};

// The words a font uses for its RD, ND and NP procedures.
struct ProcedureWords {
    FixedText<255> rdWord;
    FixedText<255> ndWord;
    FixedText<255> npWord;
    bool rdDefined = false;   // the font defined its RD procedure ("RD" or "-|")
    void setDefaults() {
        rdWord.assign("string currentfile exch readstring pop");
        ndWord.assign("noaccess def");
        npWord.assign("noaccess put");
        rdDefined = false;
    }
};

// The choices of a reading, fixed by its owner when it makes it.
struct ReadingSettings {
    Language language = Language::Stored;   // of the complaints' and the progress texts
    bool tokenTrace = false;                // every token goes to standard output
    bool pollEveryKey = false;              // the Private dictionary's reader polls at each of its keys

    // The choices the host's option block makes (none: the defaults), in language.
    static ReadingSettings From(const ImportOptions* options, Language language) {
        return {language, options != nullptr && options->tokenTrace(), options != nullptr && options->flag(opt::PollPrivate)};
    }
};

// The reading of one file: the stream, the tokens, and the font program's counters and flags.
struct FontReader {
    FontStream stream;
    Tokenizer tok;
    ProcedureWords words;
    ReadingSettings settings;
    Progress progress;                      // where its texts and counters go, Cancel is heard (default: nowhere)
    std::int16_t glyphCount = 0;
    FixedText<15> randomBytes;
    bool subrsRead = false;
    bool privateDone = false;
    bool charStringsDone = false;
    bool headerOnly = false;               // ReadFontHeaderOnly is running
    std::int16_t privateDictSize = 0;
    std::int16_t fontInfoSize = 0;

    FontReader() = default;
    FontReader(const ReadingSettings& s, const Progress& p) : settings(s), progress(p) {}
};

}  // namespace wxr
