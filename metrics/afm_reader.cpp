// The AFM companion file: vertical metrics, kern pairs and track kerning, read as
// PostScript-like tokens. A file that breaks the rules is dropped as a whole; one
// that simply ends keeps what was read.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/job.h"
#include "fontprog/encoding.h"
#include "fontprog/font_stream.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "metrics/readers.h"
#include "resources/strings.h"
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

class AfmReader {
public:
    explicit AfmReader(ImportJob& job) : job_(job) {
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
        if (!job_.tables.afmNames) job_.tables.afmNames = std::make_unique<NameTable>(NameSlotsFor(job_.outcome.maxGlyphs));
        // The AFM's character slots follow the glyph slots: 0..MaxGlyphs.
        slotLimit_ = std::min<int>(job_.outcome.maxGlyphs, static_cast<int>(job_.tables.afmNames->size()) - 1);
    }

    std::unique_ptr<AfmMetrics> Read(std::string_view path);

private:
    // The chain of the keywords of a text's length and first byte.
    static std::size_t Chain(std::string_view text) {
        return text.size() * 256 + static_cast<unsigned char>(text[0]);
    }
    // The first keyword equal to the token, among those of its length and first byte.
    int Code(std::string_view token) const {
        // (No keyword is empty: a token of no characters is none.)
        if (token.empty() || token.size() >= kChainLengths) return kw::None;
        for (int i = first_[Chain(token)]; i >= 0; i = next_[static_cast<std::size_t>(i)])
            if (token == keywords_[static_cast<std::size_t>(i)]) return i;
        return kw::None;
    }
    int NextCode() {
        const std::string_view t = ReadToken(job_);
        return AtEnd() ? kw::Eof : Code(t);
    }
    // The file ended or failed, or a code above zero stops the reading.
    bool Stopped() const { return job_.failed() || StreamDone(job_); }
    // The last read found no token because the file had ended: a file that simply
    // ends keeps its data, so this breaks no rule.
    bool AtEnd() const { return job_.reading.tok.token.empty() && Stopped(); }
    bool Cancelled() const { return job_.status.ErrorCode == err::Cancelled; }
    // A strict complaint (8500) ends the reading like the end of the file: what was read is
    // kept, and the driver stops the import with the complaint.
    bool Rejected() const { return error_ || Cancelled(); }
    void ExpectSemicolon() {
        const int c = NextCode();
        if (c != kw::Semicolon && c != kw::Eof) error_ = true;
    }
    void ReadText(FixedText<255>& field) { field.assign(ReadToken(job_)); }
    // Cancel seen while polling the progress window.
    bool PollCancel() { return PollProgress(job_) && Cancelled(); }
    void Show(ProgressControl c, long v) { SetProgressNumber(job_, c, v); }
    void Stage(int id) { SetProgressText(job_, ProgressControl::StageLine, LoadString(id)); }

    std::uint16_t Lookup(std::string_view name);
    int FirstFreeSlot();
    void CharMetrics();
    void KernPairs();
    void TrackKern();
    std::size_t TrackEntries();
    void Dispatch(int code);

    ImportJob& job_;
    std::array<std::string_view, kKeywordCount> keywords_{};
    static constexpr std::size_t kChainLengths = 32;          // keywords shorter than this are found
    std::array<std::int8_t, kChainLengths * 256> first_{};    // the first keyword of each chain, or -1
    std::array<std::int8_t, kKeywordCount> next_{};           // the next one of its chain, or -1
    int slotLimit_ = kDefaultMaxGlyphs;
    std::unique_ptr<AfmMetrics> afm_;
    bool error_ = false;
    bool end_ = false;
    bool composites_ = false;
    bool standardEncoding_ = false;
};

std::uint16_t AfmReader::Lookup(std::string_view name) {
    // The AFM's names are kept and looked up cut to 30 characters.
    const int slot = job_.tables.afmNames->find(name.substr(0, std::min(name.size(), kNameChars)), slotLimit_);
    return slot > 0 ? static_cast<std::uint16_t>(slot) : 0;
}

int AfmReader::FirstFreeSlot() { return job_.tables.afmNames->firstEmpty(1, slotLimit_); }

void AfmReader::CharMetrics() {
    Stage(8313);
    afm_->charCount = ReadInteger(job_);
    if (afm_->charCount <= 0) {
        error_ = !AtEnd();
        return;
    }
    int entries = 0;
    int code = -1;
    unsigned tokens = 0;
    while (entries <= afm_->charCount) {
        if (Stopped()) return;
        switch (NextCode()) {
        case kw::EndCharMetrics:
            Show(ProgressControl::CharsCounter, entries);
            return;
        case kw::C:
            code = ReadInteger(job_);
            ExpectSemicolon();
            ++entries;
            break;
        case kw::WX:
            ReadInteger(job_);
            ExpectSemicolon();
            break;
        case kw::N: {
            GlyphName name;   // kept while the semicolon is read
            name.assign(ReadToken(job_).substr(0, kNameChars));
            ExpectSemicolon();
            if (!standardEncoding_) {
                if (code == -1) code = FirstFreeSlot();
                if (code >= 0 && code <= slotLimit_) job_.tables.afmNames->assign(static_cast<std::size_t>(code), name.view());
            }
            break;
        }
        case kw::B:
            for (int i = 0; i < 4; ++i) ReadToken(job_);
            ExpectSemicolon();
            break;
        default:
            break;   // ligatures and other entries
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
    afm_->kernPairCount = ReadInteger(job_);
    if (afm_->kernPairCount <= 0) {
        error_ = !AtEnd();
        return;
    }
    afm_->kernPairs.assign(static_cast<std::size_t>(afm_->kernPairCount), KernPair{});
    // Pairs come grouped by their first glyph: the slot of the last first name is kept, and
    // the name table, which nothing changes while the pairs are read, is asked again only
    // when the first name changes.
    GlyphName lastFirst;
    std::uint16_t lastFirstSlot = 0;
    bool haveFirst = false;
    for (int step = 1; step <= afm_->kernPairCount && !Stopped(); ++step) {
        const int c = NextCode();
        if (c == kw::EndKernPairs) break;
        if (c == kw::KPX) {
            const std::string_view firstName = ReadToken(job_).substr(0, kNameChars);
            if (!haveFirst || lastFirst.view() != firstName) {
                lastFirstSlot = Lookup(firstName);
                lastFirst.assign(firstName);
                haveFirst = true;
            }
            const std::uint16_t first = lastFirstSlot;
            const std::uint16_t second = Lookup(ReadToken(job_));
            const std::int16_t amount = ReadInteger(job_);
            if (first != 0 && second != 0 && stored < afm_->kernPairCount) {
                afm_->kernPairs[static_cast<std::size_t>(stored)] = KernPair{first, second, amount};
                ++stored;
            }
        }
        if (step % kPollEvery == 0) {
            if (PollCancel()) return;
            Show(ProgressControl::SubrsCounter, step);
        }
    }
    afm_->storedPairCount = static_cast<std::int16_t>(stored);
    Show(ProgressControl::SubrsCounter, stored);
}

void AfmReader::TrackKern() {
    Stage(8315);
    const std::int16_t n = ReadInteger(job_);
    afm_->trackCount = static_cast<std::int8_t>(static_cast<std::uint8_t>(n & 0xFF));
    Show(ProgressControl::HintsCounter, afm_->trackCount);
    const int count = std::max<int>(afm_->trackCount, 0);
    afm_->tracks.assign(static_cast<std::size_t>(count), TrackKernEntry{});
    // Only the entries read are kept (and written): the count becomes their number.
    const std::size_t kept = TrackEntries();
    afm_->tracks.resize(kept);
    afm_->trackCount = static_cast<std::int8_t>(kept);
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
            e.degree = ReadInteger(job_);
            e.minSize = ReadInteger(job_);
            e.minKern = ReadReal(job_);
            e.maxSize = ReadInteger(job_);
            e.maxKern = ReadReal(job_);
            if (next < afm_->tracks.size()) afm_->tracks[next++] = e;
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
    AfmMetrics& a = *afm_;
    switch (code) {
    case kw::FontBBox:
        for (auto& v : a.FontBBox) v = ReadInteger(job_);
        break;
    case kw::FontName:
        ReadText(a.FontName);
        SetProgressText(job_, ProgressControl::FontLine, a.FontName.view());
        break;
    case kw::FullName: ReadText(a.FullName); break;
    case kw::FamilyName: ReadText(a.FamilyName); break;
    case kw::Weight: ReadText(a.Weight); break;
    case kw::ItalicAngle: a.ItalicAngle = ReadReal(job_); break;
    case kw::IsFixedPitch: {
        const int v = NextCode();
        if (v == kw::False) a.IsFixedPitch = 0;
        else if (v == kw::True) a.IsFixedPitch = 1;
        else if (v != kw::Eof) error_ = true;
        break;
    }
    case kw::UnderlinePosition: a.UnderlinePosition = ReadInteger(job_); break;
    case kw::UnderlineThickness: a.UnderlineThickness = ReadInteger(job_); break;
    case kw::CapHeight: a.CapHeight = ReadInteger(job_); break;
    case kw::XHeight: a.XHeight = ReadInteger(job_); break;
    case kw::Descender: a.Descender = ReadInteger(job_); break;
    case kw::Ascender: a.Ascender = ReadInteger(job_); break;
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
        if (standardEncoding_) LoadNameTable(*job_.tables.afmNames, "STDENC", false);
        break;
    case kw::EndFontMetrics: end_ = true; break;
    case kw::StartComposites: composites_ = true; break;
    default: break;
    }
}

std::unique_ptr<AfmMetrics> AfmReader::Read(std::string_view path) {
    if (!OpenTextStream(job_, path)) return nullptr;
    job_.reading.tok.LastName.assign("afm token");

    afm_ = std::make_unique<AfmMetrics>();
    afm_->slotLimit = static_cast<std::int16_t>(slotLimit_);

    const std::string_view startWord = LoadString(kStartFontMetricsString);
    if (startWord.empty() || ReadToken(job_) != startWord) {
        CloseTextStream(job_);
        return nullptr;
    }
    for (;;) {
        Dispatch(NextCode());
        if (Rejected()) {
            CloseTextStream(job_);
            return nullptr;
        }
        if (composites_ || end_ || Stopped()) {
            CloseTextStream(job_);
            return std::move(afm_);
        }
    }
}

}  // namespace

std::unique_ptr<AfmMetrics> ReadAfm(ImportJob& job, std::string_view path) {
    // A failure already recorded (a pending Cancel) is kept: the job stops without AFM data.
    if (job.failed()) return nullptr;
    AfmReader reader(job);
    return reader.Read(path);
}

}  // namespace wxr
