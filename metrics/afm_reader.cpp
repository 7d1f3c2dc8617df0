// The AFM companion file: vertical metrics, kern pairs and track kerning, read as
// PostScript-like tokens. A file that breaks the rules is dropped as a whole; one
// that simply ends keeps what was read.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fontprog/encoding.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "metrics/plain_run.h"
#include "metrics/readers.h"
#include "metrics/text_reader.h"
#include "resources/strings.h"
#include "model/glyph_table.h"
#include "model/progress_sink.h"

namespace wxr {
namespace {

// Keyword codes: string number - 8500.
namespace kw {
[[maybe_unused]] constexpr int False = 0, True = 1, FontBBox = 5, StartFontMetrics = 6, FontName = 7, FullName = 8,
              FamilyName = 9, Weight = 10, ItalicAngle = 11, IsFixedPitch = 12, UnderlinePosition = 13,
              UnderlineThickness = 14, CapHeight = 15, XHeight = 16, Descender = 17, Ascender = 18,
              StartCharMetrics = 19, C = 20, WX = 21, N = 22, B = 23, EndCharMetrics = 24,
              StartKernData = 25, StartKernPairs = 26, KPX = 27, EndKernPairs = 28, EndKernData = 29, StartComposites = 30,
              EndFontMetrics = 34, EncodingScheme = 35, Semicolon = 36, StartTrackKern = 37,
              TrackKern = 38, EndTrackKern = 39, None = 40,
              Eof = 41;   // no token: the file has ended
}
constexpr int kKeywordCount = 40;
constexpr int kFirstKeywordString = 8500;
constexpr int kStartFontMetricsString = 8540;
constexpr std::size_t kNameChars = 30;
constexpr unsigned kPollEvery = 16;

// The slots of the short names the kern pairs look up, while the name table stays as it is:
// a name of up to eight bytes is its own key (its bytes in a 64-bit word and its length), so
// that a name asked again costs a multiplication and a compare instead of a lookup of the
// table.
class ShortNameSlots {
public:
    // The slot lookup gives for name, which lies in a buffer ending at bytesEnd.
    template <typename Lookup>
    [[gnu::always_inline]] std::uint16_t find(std::string_view name, const char* bytesEnd, Lookup lookup) {
        const std::size_t n = name.size();
        if (n == 0 || n > 8 || bytesEnd - name.data() < 8) return lookup(name);
        std::uint64_t key = 0;
        std::memcpy(&key, name.data(), 8);
        if (n < 8) key &= (std::uint64_t{1} << (8 * n)) - 1;
        Entry& e = entries_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
        if (e.length == n && e.key == key) return e.slot;
        e = Entry{key, lookup(name), static_cast<std::uint8_t>(n)};
        return e.slot;
    }

private:
    static constexpr unsigned kBits = 10;
    struct Entry {
        std::uint64_t key = 0;
        std::uint16_t slot = 0;
        std::uint8_t length = 0;   // 0: no name kept
    };
    std::vector<Entry> entries_ = std::vector<Entry>(std::size_t{1} << kBits);
};

class AfmReader {
public:
    AfmReader(TextReader& text, Diagnostics& diag, NameTable& names, int maxGlyphs, AfmMetrics& record)
        : diag_(diag), text_(text), names_(names), afm_(record) {
        first_.fill(-1);
        next_.fill(-1);
        // Each chain in keyword order, so that the first keyword equal to a token is found.
        for (int i = kKeywordCount - 1; i >= 0; --i) {
            keywords_[i] = LoadString(kFirstKeywordString + i);
            const std::size_t n = keywords_[i].size();
            if (n == 0 || n >= kChainLengths) continue;
            std::int8_t& head = first_[Chain(keywords_[i])];
            next_[static_cast<std::size_t>(i)] = head;
            head = static_cast<std::int8_t>(i);
        }
        if (CodeOf(keywords_[kw::Semicolon]) == kw::Semicolon) semicolon_ = keywords_[kw::Semicolon];
        // The AFM's character slots follow the glyph slots: 0..MaxGlyphs.
        slotLimit_ = std::min<int>(maxGlyphs, static_cast<int>(names_.size()) - 1);
    }

    bool Read(std::string_view path);

private:
    // The chain of the keywords of a text's length and first byte.
    static std::size_t Chain(std::string_view text) {
        return text.size() * 256 + static_cast<unsigned char>(text[0]);
    }
    // The first keyword equal to a text, among those of its length and first byte.
    int CodeOf(std::string_view text) const {
        const std::size_t n = text.size();
        // (No keyword is empty: a token of no characters is none.)
        if (n == 0 || n >= kChainLengths) return kw::None;
        for (int i = first_[Chain(text)]; i >= 0; i = next_[static_cast<std::size_t>(i)])
            if (SameBytes(text.data(), keywords_[static_cast<std::size_t>(i)].data(), n)) return i;
        return kw::None;
    }
    // The keyword of the current token.
    int Code() const { return CodeOf(text_.reading().tok.token.view()); }
    // A word looked at ahead that the tokenizer reads as an integer, and its value as an
    // integer entry keeps it.
    static bool IntegerWord(std::string_view word, std::int32_t& value) {
        float real = 0;
        return plain_token::WordNumber(word, value, real) == tc::Integer;
    }
    // The token-by-token reading; the words read in place are settled and the words looked
    // at ahead forgotten first.
    std::string_view Token() {
        Settle();
        ahead_.clear();
        return ReadTokenInline(text_.reading(), diag_, trace_);
    }
    std::int16_t Integer() {
        Settle();
        ahead_.clear();
        return ReadIntegerInline(text_.reading(), diag_, text_.language(), trace_);
    }
    float Real() {
        Settle();
        ahead_.clear();
        return ReadReal(text_.reading(), diag_, text_.language());
    }
    int NextCode() {
        Token();
        return AtEnd() ? kw::Eof : Code();
    }
    // The file ended or failed, or a code above zero stops the reading. While words are read
    // in place the stream is open and well, and its end is the end of the file.
    bool Stopped() const {
        if (run_.pending) return diag_.failed() || run_.at >= run_.doneAt;
        return diag_.failed() || StreamDone(text_.reading());
    }
    // The last read found no token because the file had ended: a file that simply
    // ends keeps its data, so this breaks no rule.
    bool AtEnd() {
        Settle();
        return text_.reading().tok.token.empty() && Stopped();
    }
    bool Cancelled() const { return diag_.ErrorCode == err::Cancelled; }
    // A strict complaint (8500) ends the reading like the end of the file: what was read is
    // kept, and the driver stops the import with the complaint.
    bool Rejected() const { return error_ || Cancelled(); }
    void ExpectSemicolon() {
        const int c = NextCode();
        if (c != kw::Semicolon && c != kw::Eof) error_ = true;
    }
    void ReadText(FixedText<255>& field) { field.assign(Token()); }
    // Cancel seen while polling the progress window.
    bool PollCancel() { return text_.progress().poll(diag_) && Cancelled(); }
    void Show(ProgressControl c, long v) { text_.progress().setNumber(c, v); }
    void Stage(int id) { text_.progress().setText(ProgressControl::StageLine, LoadString(id, text_.language())); }

    // Entries read in place, straight from the file's bytes: plain words, each ended by a
    // blank. Their effect on the stream and the tokenizer is settled at once before anything
    // else reads the file, as if they had been read token by token.
    bool RunOpen() { return run_.pending || StartRun(); }
    bool StartRun();
    [[gnu::always_inline]] bool RunWords(std::size_t& at, std::string_view* words, int n) {
        return run_.words.words(at, words, n);
    }
    void RunTake(std::size_t at, std::string_view last);
    bool RunNumber(std::string_view word);
    void Settle();
    int RunCharEntry(int& code, int& entries);
    bool RunKernPair(std::string_view kernKey, std::string_view& first, std::string_view& second, std::int32_t& amount);

    std::uint16_t Lookup(std::string_view name);
    int FirstFreeSlot();
    void KeepName(int& code, std::string_view name);
    int QuickCharEntry(int& code, int& entries);
    int CharEntry(int& code, int& entries);
    void CharMetrics();
    void KernPairs();
    void TrackKern();
    std::size_t TrackEntries();
    void Dispatch(int code);

    Diagnostics& diag_;    // the file's failures and complaints
    TextReader& text_;     // the file's stream and tokens
    NameTable& names_;     // the AFM's characters by slot
    std::array<std::string_view, kKeywordCount> keywords_{};
    static constexpr std::size_t kChainLengths = 32;          // keywords shorter than this are found
    std::array<std::int8_t, kChainLengths * 256> first_{};    // the first keyword of each chain, or -1
    std::array<std::int8_t, kKeywordCount> next_{};           // the next one of its chain, or -1
    int slotLimit_ = kDefaultMaxGlyphs;
    AfmMetrics& afm_;      // what the file gives
    bool error_ = false;
    bool end_ = false;
    bool composites_ = false;
    bool standardEncoding_ = false;
    bool trace_ = false;   // the token trace option, looked up once
    PlainWords ahead_;     // the words of an entry looked at before they are taken
    // The words read in place since the stream was last settled.
    struct Run {
        bool pending = false;        // words were read in place and not settled yet
        PlainRun words;              // the file's plain words
        std::size_t at = 0;          // the next byte of the file
        std::size_t doneAt = 0;      // the stream is done from this byte on
        std::string_view last;       // the last word read
        std::string_view number;     // the last word read that is a number, if any
    } run_;
    std::string_view semicolon_;     // the text of the semicolon keyword, when it has its code
};

bool Same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size());
}

// A word that the tokenizer reads as a plain decimal integer of at most nine digits, and
// its value.
[[gnu::always_inline]] inline bool PlainInteger(std::string_view word, std::int32_t& value) {
    const std::size_t sign = !word.empty() && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    const std::size_t n = word.size() - sign;
    if (n == 0 || n > 9) return false;
    std::int32_t v = 0;
    for (std::size_t i = sign; i < word.size(); ++i) {
        const unsigned d = static_cast<unsigned>(word[i] - '0');
        if (d >= 10) return false;
        v = v * 10 + static_cast<std::int32_t>(d);
    }
    value = word[0] == '-' ? -v : v;
    return true;
}

bool AfmReader::StartRun() {
    const FontReader& r = text_.reading();
    const Tokenizer& t = r.tok;
    if (trace_ || t.held || t.pushed != 0 || diag_.ErrorCode > 0 || StreamDone(r)) return false;
    const FontStream& s = r.stream;
    ahead_.clear();
    run_.words.start(reinterpret_cast<const char*>(s.file.data()), std::min(s.plainEnd, s.file.size()));
    run_.at = s.filePos;
    run_.doneAt = std::min(s.file.size(), static_cast<std::size_t>(s.end));
    run_.last = run_.number = {};
    return true;
}

void AfmReader::RunTake(std::size_t at, std::string_view last) {
    run_.pending = true;
    run_.at = at;
    run_.last = last;
}

// A word read in place that the tokenizer takes for a number gives the token its values.
bool AfmReader::RunNumber(std::string_view word) {
    std::int32_t i = 0;
    float f = 0;
    if (plain_token::WordNumber(word, i, f) == 0) return false;
    run_.number = word;
    return true;
}

void AfmReader::Settle() {
    if (!run_.pending) return;
    run_.pending = false;
    // Taking the last number and the last word gives the stream's place, the token and
    // its values that taking every word read would give.
    PlainWords w;
    w.word[w.count++] = run_.number;
    w.word[w.count++] = run_.last;
    if (run_.number.empty() || run_.number.data() == run_.last.data()) w.first = 1;
    TakeWords(text_.reading(), w, w.available());
}

std::uint16_t AfmReader::Lookup(std::string_view name) {
    // The AFM's names are kept and looked up cut to 30 characters.
    const int slot = names_.find(name.substr(0, std::min(name.size(), kNameChars)), slotLimit_);
    return slot > 0 ? static_cast<std::uint16_t>(slot) : 0;
}

int AfmReader::FirstFreeSlot() { return names_.firstEmpty(1, slotLimit_); }

// The name of an N entry goes to the slot of the entry's code (the first free slot when
// no code came before it). In a file in the standard encoding the codes are the standard
// ones, already in the table: only a name the encoding lacks (an unencoded character such
// as Aacute) gets the first free slot, so that the kern pairs naming it are kept.
void AfmReader::KeepName(int& code, std::string_view name) {
    if (standardEncoding_) {
        if (name.empty() || Lookup(name) != 0) return;
        code = -1;
    }
    if (code == -1) code = FirstFreeSlot();
    if (code >= 0 && code <= slotLimit_) names_.assign(static_cast<std::size_t>(code), name);
}

// One entry of the character metrics ("C 32 ;", "WX 278 ;", "N space ;", "B 0 0 0 0 ;", or
// a word of another entry) when its tokens are plain words of the usual shape: taken at once
// and the entry's keyword code returned. Anything else gives -1 with nothing taken, for
// CharEntry to read token by token.
int AfmReader::QuickCharEntry(int& code, int& entries) {
    PlainWords& w = ahead_;
    if (LookAhead(text_.reading(), diag_, w, 1, trace_) < 1) return -1;
    const int c = CodeOf(w[0]);
    switch (c) {
    case kw::C:
    case kw::WX: {
        std::int32_t value = 0;
        if (LookAhead(text_.reading(), diag_, w, 3, trace_) < 3 || !IntegerWord(w[1], value) || CodeOf(w[2]) != kw::Semicolon) break;
        TakeWords(text_.reading(), w, 3);
        if (c == kw::C) {
            code = static_cast<std::int16_t>(value);
            ++entries;
        }
        return c;
    }
    case kw::N: {
        if (LookAhead(text_.reading(), diag_, w, 3, trace_) < 3 || CodeOf(w[2]) != kw::Semicolon) break;
        const std::string_view name = w[1].substr(0, kNameChars);   // in the stream's buffer
        TakeWords(text_.reading(), w, 3);
        KeepName(code, name);
        return c;
    }
    case kw::B:
        if (LookAhead(text_.reading(), diag_, w, 6, trace_) < 6 || CodeOf(w[5]) != kw::Semicolon) break;
        TakeWords(text_.reading(), w, 6);
        return c;
    default:
        TakeWords(text_.reading(), w, 1);   // the end keyword, or a word of a ligature or another entry
        return c;
    }
    return -1;   // the words looked at are forgotten by the token-by-token reading
}

// QuickCharEntry's entries read in place; -1, with nothing read, for anything else.
int AfmReader::RunCharEntry(int& code, int& entries) {
    if (!RunOpen()) return -1;
    std::size_t at = run_.at;
    std::string_view w[6];
    if (!RunWords(at, w, 1)) return -1;
    const int c = CodeOf(w[0]);
    switch (c) {
    case kw::C:
    case kw::WX: {
        std::int32_t value = 0;
        if (!RunWords(at, w + 1, 2) || !Same(w[2], semicolon_) || !PlainInteger(w[1], value)) return -1;
        RunTake(at, w[2]);
        run_.number = w[1];
        if (c == kw::C) {
            code = static_cast<std::int16_t>(value);
            ++entries;
        }
        return c;
    }
    case kw::N:
        if (!RunWords(at, w + 1, 2) || !Same(w[2], semicolon_)) return -1;
        RunTake(at, w[2]);
        RunNumber(w[1]);
        KeepName(code, w[1].substr(0, kNameChars));
        return c;
    case kw::B:
        if (!RunWords(at, w + 1, 5) || !Same(w[5], semicolon_)) return -1;
        RunTake(at, w[5]);
        // The last number of the four is the one whose values the token keeps.
        if (!RunNumber(w[4]) && !RunNumber(w[3]) && !RunNumber(w[2])) RunNumber(w[1]);
        return c;
    default:
        RunTake(at, w[0]);   // the end keyword, or a word of a ligature or another entry
        RunNumber(w[0]);
        return c;
    }
}

// A kern pair "KPX first second amount" read in place, the amount a plain integer; false,
// with nothing read, for anything else.
bool AfmReader::RunKernPair(std::string_view kernKey, std::string_view& first, std::string_view& second,
                            std::int32_t& amount) {
    if (!RunOpen()) return false;
    std::size_t at = run_.at;
    std::string_view w[4];
    if (!RunWords(at, w, 4) || !Same(w[0], kernKey) || !PlainInteger(w[3], amount)) return false;
    RunTake(at, w[3]);
    run_.number = w[3];
    first = w[1];
    second = w[2];
    return true;
}

// One entry of the character metrics read token by token: returns its keyword code.
int AfmReader::CharEntry(int& code, int& entries) {
    const int c = NextCode();
    switch (c) {
    case kw::C:
        code = Integer();
        ExpectSemicolon();
        ++entries;
        break;
    case kw::WX:
        Integer();
        ExpectSemicolon();
        break;
    case kw::N: {
        GlyphName name;   // kept while the semicolon is read
        name.assign(Token().substr(0, kNameChars));
        ExpectSemicolon();
        KeepName(code, name.view());
        break;
    }
    case kw::B:
        for (int i = 0; i < 4; ++i) Token();
        ExpectSemicolon();
        break;
    default:
        break;   // the end keyword, ligatures and other entries
    }
    return c;
}

void AfmReader::CharMetrics() {
    Stage(8313);
    afm_.charCount = Integer();
    if (afm_.charCount <= 0) {
        error_ = !AtEnd();
        return;
    }
    int entries = 0;
    int code = -1;
    unsigned tokens = 0;
    while (entries <= afm_.charCount) {
        if (Stopped()) return;
        int c = RunCharEntry(code, entries);
        if (c < 0) {
            Settle();
            c = QuickCharEntry(code, entries);
        }
        if (c < 0) c = CharEntry(code, entries);
        if (c == kw::EndCharMetrics) {
            Show(ProgressControl::CharsCounter, entries);
            return;
        }
        if (error_) return;
        if (++tokens % kPollEvery == 0) {
            if (PollCancel()) return;
            Show(ProgressControl::CharsCounter, entries);
        }
    }
    const int c = NextCode();
    if (c != kw::EndCharMetrics && c != kw::Eof) error_ = true;
}

void AfmReader::KernPairs() {
    Stage(8314);
    int stored = 0;
    afm_.kernPairCount = Integer();
    if (afm_.kernPairCount <= 0) {
        error_ = !AtEnd();
        return;
    }
    afm_.kernPairs.assign(static_cast<std::size_t>(afm_.kernPairCount), KernPair{});
    // Pairs come grouped by their first glyph: the slot of the last first name is kept, and
    // the name table, which nothing changes while the pairs are read, is asked again only
    // when the first name changes.
    // The names read in place are looked up through the slots of the short names kept.
    GlyphName lastFirst;
    std::uint16_t lastFirstSlot = 0;
    bool haveFirst = false;
    ShortNameSlots shortNames;
    const FontStream& stream = text_.reading().stream;
    const char* fileEnd = reinterpret_cast<const char*>(stream.file.data() + stream.file.size());
    auto lookup = [this](std::string_view name) { return Lookup(name); };
    auto firstSlot = [&](std::string_view firstName, bool inFile) {
        if (!haveFirst || lastFirst.len != firstName.size() ||
            !SameBytes(lastFirst.data, firstName.data(), firstName.size())) {
            lastFirstSlot = inFile ? shortNames.find(firstName, fileEnd, lookup) : Lookup(firstName);
            lastFirst.assign(firstName);
            haveFirst = true;
        }
        return lastFirstSlot;
    };
    PlainWords& w = ahead_;
    // The text of the pair keyword, when no keyword before it has the same text: a word equal
    // to it has then its code.
    const std::string_view kernKey = CodeOf(keywords_[kw::KPX]) == kw::KPX ? keywords_[kw::KPX] : std::string_view();
    for (int step = 1; step <= afm_.kernPairCount && !Stopped(); ++step) {
        std::uint16_t first = 0, second = 0;
        std::int16_t amount = 0;
        std::int32_t value = 0;
        std::string_view firstName, secondName;   // in the stream's buffer
        bool plain = !kernKey.empty() && RunKernPair(kernKey, firstName, secondName, value);
        if (!plain) {
            // "KPX first second amount" as plain words, looked at before they are taken.
            Settle();
            plain = LookAhead(text_.reading(), diag_, w, 4, trace_) >= 4 && w[0] == kernKey &&
                    IntegerWord(w[3], value);
            if (plain) {
                firstName = w[1];
                secondName = w[2];
                TakeWords(text_.reading(), w, 4, value);
            }
        }
        if (plain) {
            amount = static_cast<std::int16_t>(value);
            first = firstSlot(firstName.substr(0, kNameChars), true);
            second = shortNames.find(secondName, fileEnd, lookup);
        } else {
            const int c = NextCode();
            if (c == kw::EndKernPairs) break;
            if (c == kw::KPX) {
                first = firstSlot(Token().substr(0, kNameChars), false);
                second = Lookup(Token());
                amount = Integer();
            }
        }
        if (first != 0 && second != 0 && stored < afm_.kernPairCount) {
            afm_.kernPairs[static_cast<std::size_t>(stored)] = KernPair{first, second, amount};
            ++stored;
        }
        if (step % kPollEvery == 0) {
            if (PollCancel()) return;
            Show(ProgressControl::SubrsCounter, step);
        }
    }
    afm_.storedPairCount = static_cast<std::int16_t>(stored);
    Show(ProgressControl::SubrsCounter, stored);
}

void AfmReader::TrackKern() {
    Stage(8315);
    const std::int16_t n = Integer();
    afm_.trackCount = static_cast<std::int8_t>(static_cast<std::uint8_t>(n & 0xFF));
    Show(ProgressControl::HintsCounter, afm_.trackCount);
    const int count = std::max<int>(afm_.trackCount, 0);
    afm_.tracks.assign(static_cast<std::size_t>(count), TrackKernEntry{});
    // Only the entries read are kept (and written): the count becomes their number.
    const std::size_t kept = TrackEntries();
    afm_.tracks.resize(kept);
    afm_.trackCount = static_cast<std::int8_t>(kept);
}

// The entries up to the end keyword: fewer than the count, comment lines between them and
// entries past the count leave what was read in place. Returns how many were stored.
std::size_t AfmReader::TrackEntries() {
    std::size_t next = 0;
    unsigned tokens = 0;
    while (!Stopped()) {
        if (++tokens % kPollEvery == 0 && PollCancel()) break;
        const int c = NextCode();
        if (c == kw::EndTrackKern || c == kw::Eof) break;
        if (c == kw::TrackKern) {
            TrackKernEntry e;
            e.degree = Integer();
            e.minSize = Integer();
            e.minKern = Real();
            e.maxSize = Integer();
            e.maxKern = Real();
            if (next < afm_.tracks.size()) afm_.tracks[next++] = e;
            continue;
        }
        // Another section's keyword: the section was not closed by its end keyword.
        if (c == kw::StartCharMetrics || c == kw::EndCharMetrics || c == kw::StartKernData ||
            c == kw::StartKernPairs || c == kw::KPX || c == kw::EndKernPairs || c == kw::EndKernData ||
            c == kw::StartComposites || c == kw::EndFontMetrics || c == kw::StartTrackKern) {
            error_ = true;
            break;
        }
    }
    return next;
}

void AfmReader::Dispatch(int code) {
    AfmMetrics& a = afm_;
    switch (code) {
    case kw::FontBBox:
        for (auto& v : a.FontBBox) v = Integer();
        break;
    case kw::FontName:
        ReadText(a.FontName);
        text_.progress().setText(ProgressControl::FontLine, a.FontName.view());
        break;
    case kw::FullName: ReadText(a.FullName); break;
    case kw::FamilyName: ReadText(a.FamilyName); break;
    case kw::Weight: ReadText(a.Weight); break;
    case kw::ItalicAngle: a.ItalicAngle = Real(); break;
    case kw::IsFixedPitch: {
        const int v = NextCode();
        if (v == kw::False) a.IsFixedPitch = 0;
        else if (v == kw::True) a.IsFixedPitch = 1;
        else if (v != kw::Eof) error_ = true;
        break;
    }
    case kw::UnderlinePosition: a.UnderlinePosition = Integer(); break;
    case kw::UnderlineThickness: a.UnderlineThickness = Integer(); break;
    case kw::CapHeight: a.CapHeight = Integer(); break;
    case kw::XHeight: a.XHeight = Integer(); break;
    case kw::Descender: a.Descender = Integer(); break;
    case kw::Ascender: a.Ascender = Integer(); break;
    case kw::StartCharMetrics: CharMetrics(); break;
    case kw::StartKernData: {
        // The section that opens the kern data; track kerning may come first.
        const int next = NextCode();
        if (next == kw::StartKernPairs) KernPairs();
        else if (next == kw::StartTrackKern) TrackKern();
        break;
    }
    case kw::StartKernPairs: KernPairs(); break;
    case kw::StartTrackKern: TrackKern(); break;
    case kw::EncodingScheme:
        ReadText(a.EncodingScheme);
        standardEncoding_ = a.EncodingScheme.view() == "AdobeStandardEncoding";
        if (standardEncoding_) LoadNameTable(names_, "STDENC", false);
        break;
    case kw::EndFontMetrics: end_ = true; break;
    case kw::StartComposites: composites_ = true; break;
    default: break;
    }
}

bool AfmReader::Read(std::string_view path) {
    if (!text_.open(path, diag_)) return false;
    trace_ = TokenTraceOn(text_.reading());
    text_.reading().tok.lastName.assign("afm token");

    afm_ = AfmMetrics{};
    afm_.slotLimit = static_cast<std::int16_t>(slotLimit_);

    const std::string_view startWord = LoadString(kStartFontMetricsString);
    if (startWord.empty() || Token() != startWord) {
        text_.close();
        return false;
    }
    for (;;) {
        Dispatch(NextCode());
        Settle();
        if (Rejected()) {
            text_.close();
            return false;
        }
        if (composites_ || end_ || Stopped()) {
            text_.close();
            return true;
        }
    }
}

}  // namespace

bool ReadAfm(TextReader& text, Diagnostics& diag, std::string_view path, NameTable& afmNames, int maxGlyphs,
             AfmMetrics& record) {
    // A failure already recorded (a pending Cancel) is kept: the job stops without AFM data.
    if (diag.failed()) return false;
    AfmReader reader(text, diag, afmNames, maxGlyphs, record);
    return reader.Read(path);
}

}  // namespace wxr
