// The header-only read of the file dialog's details.
#include "fontprog/header_read.h"

#include <string_view>

#include "model/job.h"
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
    if (s.runEnd <= s.filePos || s.runEnd > s.file.size()) return -1;
    const std::string_view ahead(reinterpret_cast<const char*>(s.file.data() + s.filePos), s.runEnd - s.filePos);
    constexpr std::string_view kKey = "/CharStrings";
    std::size_t at = ahead.find(kKey);
    if (at == std::string_view::npos) return -1;
    at += kKey.size();
    while (at < ahead.size() && (ahead[at] == ' ' || ahead[at] == '\t' || ahead[at] == '\r' || ahead[at] == '\n')) ++at;
    std::int32_t n = 0;
    std::size_t digits = 0;
    for (; at < ahead.size() && ahead[at] >= '0' && ahead[at] <= '9' && digits < 6; ++at, ++digits)
        n = n * 10 + (ahead[at] - '0');
    const bool ends = at < ahead.size() && (ahead[at] == ' ' || ahead[at] == '\t' || ahead[at] == '\r' || ahead[at] == '\n');
    return digits > 0 && ends ? n : -1;
}

}  // namespace

bool ReadFontHeaderOnly(ImportJob& job, std::string_view path, FontHeader& h, std::int32_t* glyphCount) {
    if (glyphCount != nullptr) *glyphCount = -1;
    job.status.clearFailure();   // the header-only read is a job of its own
    job.reading.RandomBytes.clear();
    ClearPfaState(job);
    job.reading.words.setDefaults();
    job.reading.pollingOff = true;
    job.reading.headerOnly = true;
    h.BlueValuesCount = h.OtherBluesCount = h.FamilyBluesCount = h.FamilyOtherBluesCount = 0;
    h.BlueFuzz = kNotGiven;
    h.BlueScale = h.BlueShift = h.StdHW = h.StdVW = 0.0f;
    h.UniqueID = h.UniqueID2 = 0;
    h.standardEncodingMark = 0;

    bool result = false;
    if (OpenFontStream(job, path)) {
        result = true;
        while (!StreamDone(job.reading) && !job.failed()) {
            std::string_view t = ReadToken(job.reading, job.status);
            if (job.failed()) break;
            if (job.reading.tok.tokenClass == tc::Word && t == Keyword(kw::eexec)) {
                StartEexec(job.reading);
                continue;
            }
            if (job.reading.tok.tokenClass == tc::LBrace) {
                SkipProcedure(job.reading, job.status);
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
                    StartEexec(job.reading);
                continue;
            }
            if (glyphCount != nullptr && k == kw::Subrs) {
                if (std::int32_t ahead = CharStringsSizeAhead(job.reading.stream); ahead >= 0) {
                    *glyphCount = ahead;
                    break;
                }
                ReadValueToken(job.reading, job.status);   // the array's size, then its entries are passed over
                if (!SkipSubrs(job)) break;
                continue;
            }
            if (glyphCount != nullptr && k == kw::CharStrings) {
                ReadValueToken(job.reading, job.status);
                if (TokenIsNumber(job.reading)) *glyphCount = job.reading.tok.intValue;
                break;
            }
            if (k == kw::CharStrings || k == kw::Subrs) break;
            if (ReadCommonKey(job, k, h, false)) continue;
            switch (k) {
            case kw::Private:
                ReadValueToken(job.reading, job.status);   // the dictionary size; the entries follow in this loop
                break;
            case kw::BlueValues: ReadValueToken(job.reading, job.status); h.BlueValuesCount = static_cast<std::uint8_t>(ReadIntArray(job.reading, job.status, job.setup.language, h.BlueValues, 14)); break;
            case kw::OtherBlues: ReadValueToken(job.reading, job.status); h.OtherBluesCount = static_cast<std::uint8_t>(ReadIntArray(job.reading, job.status, job.setup.language, h.OtherBlues, 10)); break;
            case kw::FamilyBlues: ReadValueToken(job.reading, job.status); h.FamilyBluesCount = static_cast<std::uint8_t>(ReadIntArray(job.reading, job.status, job.setup.language, h.FamilyBlues, 14)); break;
            case kw::FamilyOtherBlues: ReadValueToken(job.reading, job.status); h.FamilyOtherBluesCount = static_cast<std::uint8_t>(ReadIntArray(job.reading, job.status, job.setup.language, h.FamilyOtherBlues, 10)); break;
            case kw::BlueScale: ReadReal(job.reading, job.status, job.setup.language, h.BlueScale); break;
            case kw::BlueShift: ReadReal(job.reading, job.status, job.setup.language, h.BlueShift); break;
            case kw::BlueFuzz: ReadInteger(job.reading, job.status, job.setup.language, h.BlueFuzz); break;
            case kw::StdHW: ReadValueToken(job.reading, job.status); ReadRealArray(job.reading, job.status, job.setup.language, &h.StdHW, 1); break;
            case kw::StdVW: ReadValueToken(job.reading, job.status); ReadRealArray(job.reading, job.status, job.setup.language, &h.StdVW, 1); break;
            case kw::StemSnapH: ReadValueToken(job.reading, job.status); h.StemSnapHCount = static_cast<std::uint8_t>(ReadRealArray(job.reading, job.status, job.setup.language, h.StemSnapH, 12)); break;
            case kw::StemSnapV: ReadValueToken(job.reading, job.status); h.StemSnapVCount = static_cast<std::uint8_t>(ReadRealArray(job.reading, job.status, job.setup.language, h.StemSnapV, 12)); break;
            case kw::ForceBold: ReadValueToken(job.reading, job.status); h.ForceBold = job.reading.tok.token == "true" ? 1 : 0; break;
            case kw::OtherSubrs: ReadValueToken(job.reading, job.status); SkipOtherSubrs(job); break;
            case kw::Encoding:
                ReadValueToken(job.reading, job.status);
                h.standardEncodingMark = job.reading.tok.token == "StandardEncoding" ? 1 : 0;
                break;
            default:
                break;   // LanguageGroup, RndStemUp, lenIV, MinFeature, password, ExpansionFactor, Erode, others
            }
        }
        CloseFontStream(job.reading, job.status);
    }
    job.reading.pollingOff = false;
    job.reading.headerOnly = false;
    ClearPfaState(job);
    return result;
}

}  // namespace wxr
