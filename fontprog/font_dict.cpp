// The font dictionary: the cleartext keys, FontInfo, the hand-over to the Private
// dictionary, and the header-only read of the file dialog.
#include "fontprog/font_dict.h"

#include <algorithm>
#include <array>
#include <string>

#include "model/job.h"
#include "exchange/records.h"
#include "fontprog/encoding.h"
#include "fontprog/font_stream.h"
#include "fontprog/private_dict.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "resources/strings.h"
#include "model/progress_sink.h"

namespace wxr {

// The first four decrypted bytes of the encrypted part that mark a font made by the
// maker's own font tools ("TSLN"): such a font is read with PasteSubrs on.
constexpr std::array<char, 4> kMakerSignature = {'T', 'S', 'L', 'N'};

namespace {

// Keyword numbers are string table numbers, and a table index is the number minus this one. Both
// ends count, which gives 48 places; a keyword outside the range is never recognised.
constexpr int kFirstKeyword = 8550;
constexpr int kLastKeyword = 8597;


// The keyword table: loaded once from the string table, never changed afterwards.
const std::array<std::string_view, kLastKeyword - kFirstKeyword + 1>& KeywordTable() {
    // Filled on the first call and shared by all later ones. The views own no text, so the strings
    // behind LoadString must last as long as the program runs.
    static const auto table = [] {
        std::array<std::string_view, kLastKeyword - kFirstKeyword + 1> t{};
        for (int n = kFirstKeyword; n <= kLastKeyword; ++n) t[static_cast<std::size_t>(n - kFirstKeyword)] = LoadString(n);
        return t;
    }();
    return table;
}

}  // namespace

// Searches from the front and compares exactly, case included. A match at index 3 gives 8553. Zero
// means no keyword and can't clash with a real number; empty table entries are passed over, so an
// empty token never matches one.
int KeywordNumber(std::string_view text) {
    const auto& t = KeywordTable();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (!t[i].empty() && t[i] == text) return kFirstKeyword + static_cast<int>(i);
    return 0;
}

namespace {

// Relies on the procedure words having consecutive numbers: a keyword numbered between RD and
// NpBar is taken for one of them.
bool IsProcedureKey(int k) { return k >= kw::RD && k <= kw::NpBar; }

bool IsBlendKey(std::string_view key) { return key == "$Blend" || key == "Blend"; }

bool IsBlendInfoKey(std::string_view key) {
    return key == "BlendDesignPositions" || key == "BlendDesignMap" || key == "BlendAxisTypes";
}

// Both reads call this before opening a stream, so that no decryption state of an earlier font is
// applied to the new one.
void ClearPfaState(ImportJob& job) {
    job.reading.stream.IsPfa = false;
    job.reading.stream.EexecActive = false;
    job.reading.stream.HexEexec = false;
    job.reading.stream.randomEnd = 0;
}

// The keys shared by the full read and the header-only read: FontMatrix, FontBBox,
// UniqueID, PaintType, FontName and the procedure words. Returns whether the key was one.
bool ReadCommonKey(ImportJob& job, int k, FontHeader& h, bool showName) {
    switch (k) {
    case kw::FontMatrix:
        // Array readers need the first token of the value read beforehand. The single-number
        // readers, such as ReadLong below, are called without that step.
        ReadValueToken(job);
        ReadRealArray(job, h.FontMatrix, 6);
        return true;
    case kw::FontBBox:
        ReadValueToken(job);
        ReadIntArray(job, h.FontBBox, 4);
        return true;
    case kw::UniqueID:
        ReadLong(job, h.UniqueID);
        h.UniqueID2 = h.UniqueID;
        return true;
    case kw::PaintType:
        ReadInteger(job, h.PaintType);
        return true;
    case kw::FontName: {
        ReadValueToken(job);
        std::string name(job.reading.tok.token.view());
        // The stored name carries a closing zero character as part of its length: "Sans" is kept
        // as five characters. The progress line gets the token without it.
        name.push_back('\0');
        h.FontName.assign(name);
        if (showName) SetProgressText(job, ProgressControl::FontLine, job.reading.tok.token.view());
        return true;
    }
    default:
        if (IsProcedureKey(k)) {
            SetProcedureWord(job, Keyword(k));
            return true;
        }
        return false;
    }
}

}  // namespace

// The reverse of KeywordNumber. 8597 gives the last entry, at index 47; 8598 or 0 gives an empty
// view instead of reading outside the table.
std::string_view Keyword(int stringNumber) {
    if (stringNumber < kFirstKeyword || stringNumber > kLastKeyword) return {};
    return KeywordTable()[static_cast<std::size_t>(stringNumber - kFirstKeyword)];
}

// Returns false only for a blend key. Other failures are left in the job with a true result, so
// callers must also look at job.failed(). The token that ended the read stays in job.reading.tok,
// where the callers check it for "eexec" or Private.
bool ReadFontInfo(ImportJob& job, FontHeader& header) {
    CheckDictSize(job);
    // Taken at once, because the next token overwrites intValue. The loop compares with this
    // 32-bit value, not with the 16-bit copy kept in the job.
    const std::int32_t size = job.reading.tok.intValue;
    job.reading.fontInfoSize = static_cast<std::int16_t>(size);
    std::int32_t entries = 0;
    bool stop = false;
    while (!stop && !job.failed() && !StreamDone(job)) {
        std::string_view t = ReadToken(job);
        if (job.failed()) break;
        int k = KeywordNumber(t);
        const bool word = job.reading.tok.tokenClass == tc::Word, name = job.reading.tok.tokenClass == tc::Name;
        // The token class matters as much as the text: "end" stops the read only as a word, so a
        // key written "/end" does not, and Private stops it only as a name.
        if ((word && (k == kw::end || k == kw::eexec)) || (name && k == kw::Private)) {
            stop = true;
            break;
        }
        if (!name) continue;
        // Copied because t is only a view and the next line reads another token, while the key's
        // text is still needed for the blend test further down.
        const std::string key(t);
        std::string_view value = ReadValueToken(job);
        if (job.failed()) break;
        // Unknown keys and procedures count as well. With a size of 3 the read stops after the
        // third key, without waiting for "end". With a size of 0 the count never matches, and only
        // a stop token, a failure or the end of the data finishes it.
        ++entries;
        // A procedure is skipped whole, as at the top level: the words and names inside it
        // ("currentdict end", "/Weight (Bad)") are none of FontInfo's.
        if (job.reading.tok.tokenClass == tc::LBrace) {
            SkipProcedure(job);
            if (job.failed()) break;
            // The same test as at the foot of the loop, which the continue below would jump over.
            if (entries == size) break;
            continue;
        }
        switch (k) {
        case kw::version: case kw::Notice: case kw::FullName: case kw::FamilyName: case kw::Weight: {
            Complain(job, job.reading.tok.tokenClass == tc::String,
                     std::string(LoadString(str::StringExpected)) + " - /" + job.reading.tok.LastName.str());
            FixedText<255>& slot = k == kw::version ? header.version
                                 : k == kw::Notice  ? header.Notice
                                 : k == kw::FullName ? header.FullName
                                 : k == kw::FamilyName ? header.FamilyName
                                                       : header.Weight;
            // A Notice of one single blank is stored as empty.
            if (k == kw::Notice && value == " ") slot.clear();
            else slot.assign(value);
            break;
        }
        case kw::isFixedPitch:
            header.isFixedPitch = value == "true" ? 1 : 0;
            Complain(job, value == "true" || value == "false",
                     std::string(LoadString(str::BooleanExpected)) + " - /" + job.reading.tok.LastName.str() + " " + std::string(value));
            break;
        case kw::ItalicAngle: case kw::UnderlinePosition: case kw::UnderlineThickness: {
            Complain(job, TokenIsNumber(job),
                     std::string(LoadString(str::MissingNumberOf)) + "/" + job.reading.tok.LastName.str() + " " + std::string(value));
            float& slot = k == kw::ItalicAngle ? header.ItalicAngle
                        : k == kw::UnderlinePosition ? header.UnderlinePosition
                                                     : header.UnderlineThickness;
            slot = job.reading.tok.realValue;
            break;
        }
        default:
            // Keys of a multiple master font. The font is refused as a whole, and the false result
            // makes both callers leave their loops.
            if (IsBlendInfoKey(key)) {
                job.SetError(err::NotSupported);
                return false;
            }
            break;   // any other key: its one value token is read and ignored
        }
        if (entries == size) break;
    }
    return true;
}

// Resets the job's reading state, then walks the top-level tokens and hands each known key to its
// reader. ReadPrivateDict takes over at Private; the loop ends once the Private or CharStrings
// part is done, or on failure, a stop from PollProgress or the end of the data. Success needs
// CharStrings read to its end.
bool ReadFontProgram(ImportJob& job, std::string_view path) {
    job.reading.RandomBytes.clear();
    ClearPfaState(job);
    if (!OpenFontStream(job, path)) {
        job.status.failAs(err::NotPfb);   // the stream's "Bad file - " text, when it set one, is shown instead
        return false;
    }
    if (!job.setup.header) {   // every job has the application's header attached
        CloseFontStream(job);
        job.status.failAs(err::NotPfb);
        return false;
    }
    FontHeader& h = *job.setup.header;
    // The Type 1 format's own defaults, set first because the application's header may still hold
    // another font's values and a font may leave these keys out.
    h.BlueScale = 0.039625f;
    h.BlueFuzz = 1;
    h.BlueShift = 7.0f;
    h.UniqueID = 0;
    h.UniqueID2 = 0;
    job.reading.HeaderWritten = job.reading.subrsRead = job.reading.privateDone = job.reading.charStringsDone = false;
    job.scratch.cs.glyphMode = false;
    job.reading.subrCounter = job.reading.glyphCounter = 0;
    job.reading.SubrsCount = 0;
    job.reading.words.setDefaults();
    job.reading.tok.pushed = 0;
    job.reading.tok.token.assign("not a name");
    job.reading.tok.tokenClass = 0;
    job.reading.tok.LastName.assign("not a token");
    // The per-font tables, freed again when the font program ends.
    job.font.subrCalls.assign(kSubrCallListSize, 0);
    // One more than maxGlyphs, so that maxGlyphs itself is a valid slot: 740 gives slots 0 to 740.
    job.font.glyphs = std::make_unique<GlyphTable>(static_cast<std::size_t>(job.outcome.maxGlyphs) + 1);
    job.font.hintMap.fill(0);
    job.font.hintMapCount = 0;
    SetProgressText(job, ProgressControl::StageLine, LoadString(str::ReadingHeader));

    bool privateSeen = false;
    bool savedPaste = job.setup.options ? job.setup.options->pasteSubrs() : false;
    while (!StreamDone(job)) {
        std::string_view t = ReadToken(job);
        // Must come before the next token is read, since the bytes after "eexec" are encrypted.
        if (job.reading.tok.tokenClass == tc::Word && t == Keyword(kw::eexec)) StartEexec(job);
        if (PollProgress(job)) break;
        CheckSecondSubrs(job);
        if (job.failed()) break;
        // Stands before the exit test below, which leaves the loop on the same privateDone.
        // HeaderWritten keeps the groups from being written twice.
        if (job.reading.privateDone && !job.reading.HeaderWritten) WriteHeaderGroups(job);
        if (job.reading.privateDone || job.reading.charStringsDone) break;
        // Names inside a procedure are no keys of the font, so it is passed over as one piece.
        if (job.reading.tok.tokenClass == tc::LBrace) {
            SkipProcedure(job);
            continue;
        }
        if (job.reading.tok.tokenClass != tc::Name) continue;
        if (IsBlendKey(t)) {
            job.SetError(err::NotSupported);
            break;
        }
        int k = KeywordNumber(t);
        if (k == kw::FontInfo) {
            if (!ReadFontInfo(job, h)) break;
            // A FontInfo without its "end" may stop at "eexec" or at the Private key: they
            // are acted on here, as the top level would have.
            if (job.reading.tok.tokenClass == tc::Word && job.reading.tok.token == Keyword(kw::eexec) && !job.reading.stream.EexecActive)
                StartEexec(job);
            // The Private key has already been read, so k is changed to let the block below act on
            // it; going round the loop would lose it.
            if (job.reading.tok.tokenClass == tc::Name && job.reading.tok.token == Keyword(kw::Private)) k = kw::Private;
            else continue;
        }
        if (k == kw::Private) {
            // Only the first Private key saves the option. If the user has PasteSubrs off and a
            // maker font turns it on, a second Private would otherwise save "on" as the user's
            // choice.
            if (!privateSeen) {
                privateSeen = true;
                savedPaste = job.setup.options ? job.setup.options->pasteSubrs() : false;
                job.reading.savedPasteSubrs = savedPaste;
            }
            // The length is tested first, so fewer than four bytes, or none before decryption has
            // begun, never count as the signature.
            bool makerFont = job.reading.RandomBytes.len >= 4 &&
                             std::equal(kMakerSignature.begin(), kMakerSignature.end(), job.reading.RandomBytes.data);
            if (makerFont && job.setup.settings.Tessellon && job.setup.options) job.setup.options->set(opt::PasteSubrs, true);
            if (!ReadPrivateDict(job) || job.failed()) break;
            continue;
        }
        if (k == kw::Encoding) {
            ReadEncoding(job);
            continue;
        }
        // The result is not needed: an unknown key is ignored, and the value after it passes
        // through the loop like other tokens.
        ReadCommonKey(job, k, h, true);
    }

    // The data ended before the CharStrings dictionary was read to its end: the font was
    // cut short (in its cleartext or its encrypted part), and a font without glyphs is no
    // result for the host.
    if (!job.failed() && !job.reading.charStringsDone) job.SetError(err::UnexpectedEof);
    SetProgressNumber(job, ProgressControl::HintsCounter, job.scratch.hintTotal);
    CloseFontStream(job);
    // The loop has no return inside, so the user's setting comes back after a failed import too.
    if (privateSeen && job.setup.options) job.setup.options->set(opt::PasteSubrs, savedPaste);

    job.font = {};   // the font program's tables are given back with it
    SetProgressText(job, ProgressControl::StageLine, LoadString(str::Finished));
    return !job.failed();
}

// Fills the caller's header and reads Private's entries in this same loop, without
// ReadPrivateDict. The result is false when the stream can't be opened or the font is a blend
// font.
bool ReadFontHeaderOnly(ImportJob& job, std::string_view path, FontHeader& h) {
    job.status = {};   // the header-only read is a job of its own
    job.reading.RandomBytes.clear();
    ClearPfaState(job);
    job.reading.words.setDefaults();
    job.reading.pollingOff = true;
    job.reading.headerOnly = true;
    h.BlueValuesCount = h.OtherBluesCount = h.FamilyBluesCount = h.FamilyOtherBluesCount = 0;
    // Marks BlueFuzz as absent, where the full read starts from 1. BlueScale and BlueShift
    // likewise start from 0 here, not from the format's defaults.
    h.BlueFuzz = kNotGiven;
    h.BlueScale = h.BlueShift = h.StdHW = h.StdVW = 0.0f;
    h.UniqueID = h.UniqueID2 = 0;
    h.standardEncodingMark = 0;

    bool result = false;
    if (OpenFontStream(job, path)) {
        result = true;
        while (!StreamDone(job) && !job.failed()) {
            std::string_view t = ReadToken(job);
            if (job.failed()) break;
            if (job.reading.tok.tokenClass == tc::Word && t == Keyword(kw::eexec)) {
                StartEexec(job);
                continue;
            }
            if (job.reading.tok.tokenClass == tc::LBrace) {
                SkipProcedure(job);
                continue;
            }
            if (job.reading.tok.tokenClass != tc::Name) continue;
            if (IsBlendKey(t)) {
                result = false;
                break;
            }
            int k = KeywordNumber(t);
            if (k == kw::FontInfo) {
                if (!ReadFontInfo(job, h)) {
                    result = false;
                    break;
                }
                if (job.reading.tok.tokenClass == tc::Word && job.reading.tok.token == Keyword(kw::eexec) && !job.reading.stream.EexecActive)
                    StartEexec(job);
                // If FontInfo stopped at Private, nothing needs repeating: its size is passed over
                // as a token that is no name, and its entries follow in this loop.
                continue;
            }
            // The header needs nothing from the glyph programs or subroutines, so reading stops
            // before them. Keys placed after this point are not seen.
            if (k == kw::CharStrings || k == kw::Subrs) break;
            if (ReadCommonKey(job, k, h, false)) continue;
            switch (k) {
            case kw::Private:
                ReadValueToken(job);   // the dictionary size; the entries follow in this loop
                break;
            // The last argument is the room in the array, 14 values here and 10 for OtherBlues.
            // The number read is kept beside the array, since unused places keep their old
            // contents.
            case kw::BlueValues: ReadValueToken(job); h.BlueValuesCount = static_cast<std::uint8_t>(ReadIntArray(job, h.BlueValues, 14)); break;
            case kw::OtherBlues: ReadValueToken(job); h.OtherBluesCount = static_cast<std::uint8_t>(ReadIntArray(job, h.OtherBlues, 10)); break;
            case kw::FamilyBlues: ReadValueToken(job); h.FamilyBluesCount = static_cast<std::uint8_t>(ReadIntArray(job, h.FamilyBlues, 14)); break;
            case kw::FamilyOtherBlues: ReadValueToken(job); h.FamilyOtherBluesCount = static_cast<std::uint8_t>(ReadIntArray(job, h.FamilyOtherBlues, 10)); break;
            case kw::BlueScale: ReadReal(job, h.BlueScale); break;
            case kw::BlueShift: ReadReal(job, h.BlueShift); break;
            case kw::BlueFuzz: ReadInteger(job, h.BlueFuzz); break;
            // The font writes this value as an array of one, so the single float is passed as an
            // array with room for one.
            case kw::StdHW: ReadValueToken(job); ReadRealArray(job, &h.StdHW, 1); break;
            case kw::StdVW: ReadValueToken(job); ReadRealArray(job, &h.StdVW, 1); break;
            case kw::StemSnapH: ReadValueToken(job); h.StemSnapHCount = static_cast<std::uint8_t>(ReadRealArray(job, h.StemSnapH, 12)); break;
            case kw::StemSnapV: ReadValueToken(job); h.StemSnapVCount = static_cast<std::uint8_t>(ReadRealArray(job, h.StemSnapV, 12)); break;
            case kw::ForceBold: ReadValueToken(job); h.ForceBold = job.reading.tok.token == "true" ? 1 : 0; break;
            case kw::OtherSubrs: ReadValueToken(job); SkipOtherSubrs(job); break;
            case kw::Encoding:
                ReadValueToken(job);
                // Only the first token of the value is looked at. For an encoding of its own, that
                // token is usually the array size, giving 0; the glyph names that follow go
                // through the loop as unknown keys.
                h.standardEncodingMark = job.reading.tok.token == "StandardEncoding" ? 1 : 0;
                break;
            default:
                break;   // LanguageGroup, RndStemUp, lenIV, MinFeature, password, ExpansionFactor, Erode, others
            }
        }
        CloseFontStream(job);
    }
    // The job may be used for a full read next, so both flags and the stream state are put back.
    // The loop leaves only by break or its condition, so this runs for a refused font as well.
    job.reading.pollingOff = false;
    job.reading.headerOnly = false;
    ClearPfaState(job);
    return result;
}

}  // namespace wxr
