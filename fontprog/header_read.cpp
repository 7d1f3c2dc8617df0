// The header-only read of the file dialog's details.
#include "fontprog/header_read.h"

#include <string_view>

#include "fontprog/font_info.h"
#include "fontprog/font_keys.h"
#include "fontprog/font_stream.h"
#include "fontprog/keywords.h"
#include "fontprog/private_dict.h"
#include "fontprog/private_entries.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"

namespace wxr {
namespace {

// The size that follows the first "/CharStrings" in the decrypted bytes ahead of the
// stream, found without reading the Subrs entries on the way; -1 when the bytes ahead are
// not decrypted yet (a hexadecimal eexec part) or hold no such key with a number.
std::int32_t CharStringsSizeAhead(const FontStream& s) {
    // The length below is an unsigned subtraction, so a run that ends at or behind the reading
    // place must leave here. The place itself is not moved by the search, and the token reading
    // can still go on from it.
    if (s.runEnd <= s.filePos || s.runEnd > s.file.size()) return -1;
    const std::string_view ahead(reinterpret_cast<const char*>(s.file.data() + s.filePos), s.runEnd - s.filePos);
    constexpr std::string_view kKey = "/CharStrings";
    std::size_t at = ahead.find(kKey);
    if (at == std::string_view::npos) return -1;
    at += kKey.size();
    while (at < ahead.size() && (ahead[at] == ' ' || ahead[at] == '\t' || ahead[at] == '\r' || ahead[at] == '\n')) ++at;
    std::int32_t n = 0;
    std::size_t digits = 0;
    // At most six digits are taken, which keeps n far from overflow. "/CharStrings 229 dict" gives
    // 2, 22, 229; of "1234567" the loop takes 123456 and stops at the 7, which is no blank, so the
    // answer is -1.
    for (; at < ahead.size() && ahead[at] >= '0' && ahead[at] <= '9' && digits < 6; ++at, ++digits)
        n = n * 10 + (ahead[at] - '0');
    // A blank must follow inside the run: a number cut off by the run's end could be the start of
    // a longer one.
    const bool ends = at < ahead.size() && (ahead[at] == ' ' || ahead[at] == '\t' || ahead[at] == '\r' || ahead[at] == '\n');
    return digits > 0 && ends ? n : -1;
}

}  // namespace

bool ReadFontHeaderOnly(const ReadingSettings& settings, Diagnostics& diag, std::string_view path, FontHeader& h,
                        std::int32_t* glyphCount) {
    // Set before the file is opened, so -1 also stands when the opening fails.
    if (glyphCount != nullptr) *glyphCount = -1;
    diag.clearFailure();   // the header-only read is a job of its own
    FontReader reader(settings, Progress{});
    FontProgramInfo info;   // the Subrs passed over count their entries here
    // SkipSubrs compares tokens with these words to find where an entry's bytes start and where
    // the array ends.
    reader.words.setDefaults();
    reader.headerOnly = true;
    h.BlueValuesCount = h.OtherBluesCount = h.FamilyBluesCount = h.FamilyOtherBluesCount = 0;
    // Zero is a value a font can state, so a missing BlueFuzz gets a mark of its own.
    h.BlueFuzz = kNotGiven;
    h.BlueScale = h.BlueShift = h.StdHW = h.StdVW = 0.0f;
    h.UniqueID = h.UniqueID2 = 0;
    h.standardEncodingMark = 0;

    bool result = false;
    if (OpenFontStream(reader, diag, path)) {
        // From here only a blend key or a failed ReadFontInfo turns the result false; a failure
        // met elsewhere ends the loop and stands in diag alone.
        result = true;
        while (!StreamDone(reader) && !diag.failed()) {
            std::string_view t = ReadToken(reader, diag);
            if (diag.failed()) break;
            if (reader.tok.tokenClass == tc::Word && t == Keyword(kw::eexec)) {
                StartEexec(reader);
                continue;
            }
            // Skipped whole, so that names inside a procedure are not taken for dictionary keys.
            if (reader.tok.tokenClass == tc::LBrace) {
                SkipProcedure(reader, diag);
                continue;
            }
            if (reader.tok.tokenClass != tc::Name) continue;
            if (IsBlendKey(t)) {
                result = false;
                // Leaves the loop rather than the function, so that the stream is still closed
                // below.
                break;
            }
            int k = KeywordNumber(t);
            if (k == kw::FontInfo) {
                if (!ReadFontInfo(reader, diag, h)) {
                    result = false;
                    break;
                }
                // ReadFontInfo may stop with eexec as the current token. The next ReadToken would
                // replace it and the encrypted part would never be started; the eexecActive test
                // keeps it from being started twice.
                if (reader.tok.tokenClass == tc::Word && reader.tok.token == Keyword(kw::eexec) && !reader.stream.eexecActive)
                    StartEexec(reader);
                continue;
            }
            if (glyphCount != nullptr && k == kw::Subrs) {
                // The quick way: a size found ahead ends the read without passing over a single
                // Subrs entry.
                if (std::int32_t ahead = CharStringsSizeAhead(reader.stream); ahead >= 0) {
                    *glyphCount = ahead;
                    break;
                }
                ReadValueToken(reader, diag);   // the array's size, then its entries are passed over
                // On a stop the count stays -1; otherwise the loop goes on to the CharStrings key.
                if (!SkipSubrs(reader, info, diag)) break;
                continue;
            }
            if (glyphCount != nullptr && k == kw::CharStrings) {
                ReadValueToken(reader, diag);
                if (TokenIsNumber(reader)) *glyphCount = reader.tok.intValue;
                break;
            }
            // Reached only without glyphCount, as the branches above take both keys otherwise.
            // Hint values placed after Subrs are not read.
            if (k == kw::CharStrings || k == kw::Subrs) break;
            // A key taken here never reaches the switch.
            if (ReadCommonKey(reader, diag, k, h, false)) continue;
            switch (k) {
            case kw::Private:
                ReadValueToken(reader, diag);   // the dictionary size; the entries follow in this loop
                break;
            // The current token is still the key, so each array case first moves on to the value;
            // ReadPrivateDict does this once for all its keys. The last argument is the room in
            // the header's array.
            case kw::BlueValues: ReadValueToken(reader, diag); h.BlueValuesCount = static_cast<std::uint8_t>(ReadIntArray(reader, diag, reader.settings.language, h.BlueValues, 14)); break;
            case kw::OtherBlues: ReadValueToken(reader, diag); h.OtherBluesCount = static_cast<std::uint8_t>(ReadIntArray(reader, diag, reader.settings.language, h.OtherBlues, 10)); break;
            case kw::FamilyBlues: ReadValueToken(reader, diag); h.FamilyBluesCount = static_cast<std::uint8_t>(ReadIntArray(reader, diag, reader.settings.language, h.FamilyBlues, 14)); break;
            case kw::FamilyOtherBlues: ReadValueToken(reader, diag); h.FamilyOtherBluesCount = static_cast<std::uint8_t>(ReadIntArray(reader, diag, reader.settings.language, h.FamilyOtherBlues, 10)); break;
            // No ReadValueToken comes first here: ReadReal and ReadInteger fetch the value
            // themselves, unlike the Store calls of ReadPrivateDict, which use the current token.
            case kw::BlueScale: ReadReal(reader, diag, reader.settings.language, h.BlueScale); break;
            case kw::BlueShift: ReadReal(reader, diag, reader.settings.language, h.BlueShift); break;
            case kw::BlueFuzz: ReadInteger(reader, diag, reader.settings.language, h.BlueFuzz); break;
            case kw::StdHW: ReadValueToken(reader, diag); ReadRealArray(reader, diag, reader.settings.language, &h.StdHW, 1); break;
            case kw::StdVW: ReadValueToken(reader, diag); ReadRealArray(reader, diag, reader.settings.language, &h.StdVW, 1); break;
            // Code after the array needs no skipping of its own: its plain words fail the name
            // test above and its procedures are skipped there.
            case kw::StemSnapH: ReadValueToken(reader, diag); h.StemSnapHCount = static_cast<std::uint8_t>(ReadRealArray(reader, diag, reader.settings.language, h.StemSnapH, 12)); break;
            case kw::StemSnapV: ReadValueToken(reader, diag); h.StemSnapVCount = static_cast<std::uint8_t>(ReadRealArray(reader, diag, reader.settings.language, h.StemSnapV, 12)); break;
            case kw::ForceBold: ReadValueToken(reader, diag); h.ForceBold = reader.tok.token == "true" ? 1 : 0; break;
            case kw::OtherSubrs: ReadValueToken(reader, diag); SkipOtherSubrs(reader, diag); break;
            case kw::Encoding:
                ReadValueToken(reader, diag);
                // The entries of a custom encoding are not stored; they pass through the loop as
                // ordinary tokens.
                h.standardEncodingMark = reader.tok.token == "StandardEncoding" ? 1 : 0;
                break;
            default:
                break;   // LanguageGroup, RndStemUp, lenIV, MinFeature, password, ExpansionFactor, Erode, others
            }
        }
        CloseFontStream(reader, diag);
    }
    return result;
}

}  // namespace wxr
