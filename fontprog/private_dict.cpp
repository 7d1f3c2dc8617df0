// The Private dictionary: hinting values, lenIV, procedure words, pass-through text,
// and the hand-over to Subrs and CharStrings.
#include "fontprog/private_dict.h"

#include <string>

#include "model/job.h"
#include "fontprog/keywords.h"
#include "fontprog/font_stream.h"
#include "fontprog/private_entries.h"
#include "fontprog/program_sink.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "resources/strings.h"
#include "model/progress_sink.h"

namespace wxr {
namespace {

// PassThroughText is written as one record, whose length may not pass 0xFFF0 bytes.
constexpr std::size_t kPassThroughLimit = 0xFFF0;
constexpr std::size_t kPassThroughStep = 1024;

bool IsIgnoredKey(int k) {
    return k == kw::LanguageGroup || k == kw::RndStemUp || k == kw::MinFeature || k == kw::password ||
           k == kw::ExpansionFactor;
}

std::uint8_t Count(int n) { return static_cast<std::uint8_t>(n < 0 ? 0 : n); }

// After a stem snap array: the tokens up to the "def" that ends the entry (fonts may
// follow the array with code that picks a value), or up to the font's ND word, which ends
// an entry just as well and must not make the reader skip the entries after it.
void SkipToEntryEnd(ImportJob& job) {
    const std::string_view def = Keyword(kw::def);
    const std::string nd(SynonymWord(job.reading.words.NdWord.view()));
    auto atEnd = [&] {
        return job.reading.tok.tokenClass == tc::Word && (job.reading.tok.token == def || job.reading.tok.token == nd);
    };
    if (atEnd()) return;
    while (!job.failed() && !StreamDone(job.reading)) {
        ReadToken(job.reading, job.status);
        if (job.failed() || atEnd()) return;
    }
}

}  // namespace

void SkipOtherSubrs(ImportJob& job) {
    // Comment lines may stand between the key and its value (the PostScript code of flex and
    // hint replacement is shipped with its copyright comment in front).
    if (job.reading.tok.tokenClass == tc::Comment || job.reading.tok.tokenClass == tc::LongComment) ReadValueToken(job.reading, job.status);
    if (job.failed()) return;
    const std::string nd(SynonymWord(job.reading.words.NdWord.view()));
    auto closing = [&](std::string_view t) {
        return job.reading.tok.tokenClass == tc::Word && (t == nd || t == "def" || t == "ND" || t == "|-");
    };
    if (job.reading.tok.tokenClass != tc::LBracket) {
        // The array built with puts, "4 array dup 0 {...} put ... noaccess def": it ends at
        // the word that defines it, outside the procedures.
        Complain(job, TokenIsInteger(job.reading),
                 std::string(LoadString(str::MissingArray, job.setup.language)) + "/" + job.reading.tok.LastName.str());
        int braces = job.reading.tok.tokenClass == tc::LBrace ? 1 : 0;
        while (!job.failed() && !StreamDone(job.reading)) {
            std::string_view t = ReadToken(job.reading, job.status);
            if (job.failed()) return;
            if (job.reading.tok.tokenClass == tc::LBrace) ++braces;
            else if (job.reading.tok.tokenClass == tc::RBrace) --braces;
            else if (braces <= 0 && closing(t)) return;
        }
        return;
    }
    int brackets = 1, braces = 0;
    while (!job.failed() && !StreamDone(job.reading)) {
        std::string_view t = ReadToken(job.reading, job.status);
        if (job.failed()) return;
        switch (job.reading.tok.tokenClass) {
        case tc::LBracket: ++brackets; break;
        case tc::RBracket: --brackets; break;
        case tc::LBrace: ++braces; break;
        case tc::RBrace: --braces; break;
        default: break;
        }
        if (brackets <= 0 && braces <= 0) return;
        // The closing word only counts outside the procedures of the array, where a "def"
        // of the PostScript code inside would otherwise end the skipping too early.
        if (braces <= 0 && t == nd) return;
    }
}

void AppendPassThrough(ImportJob& job, std::string_view key) {
    std::string line;
    line.reserve(64);
    line += '/';
    line += key;
    line += ' ';
    line += job.reading.tok.token.view();
    line += ' ';
    if (job.reading.tok.tokenClass == tc::LBrace || job.reading.tok.tokenClass == tc::LBracket) {
        int depth = 1;
        while (depth > 0 && !StreamDone(job.reading)) {
            ReadValueToken(job.reading, job.status);   // a comment would hide the rest of the one-line entry
            if (job.failed()) break;
            switch (job.reading.tok.tokenClass) {
            case tc::LBrace: case tc::LBracket: ++depth; break;
            case tc::RBrace: case tc::RBracket: --depth; break;
            default: break;
            }
            line += job.reading.tok.token.view();
            line += ' ';
        }
    }
    line += "def\r\n";
    std::string& text = job.reading.PassThroughText;
    if (text.size() + line.size() > kPassThroughLimit) {
        // The block is full: the entry is left out whole, never cut in the middle.
        Complain(job, false, "PassThrough: no room for /" + std::string(key));
        return;
    }
    if (text.capacity() < text.size() + line.size()) {
        std::size_t want = (text.size() + line.size() + kPassThroughStep - 1) / kPassThroughStep * kPassThroughStep;
        text.reserve(want < kPassThroughLimit ? want : kPassThroughLimit);
    }
    text += line;
}

bool ReadPrivateDict(ImportJob& job, FontProgramSink& sink) {
    CheckDictSize(job.reading, job.status, job.setup.language);
    job.reading.privateDictSize = static_cast<std::int16_t>(job.reading.tok.intValue);
    FontHeader& h = *job.setup.header;
    while (!job.reading.charStringsDone && !StreamDone(job.reading)) {
        std::string_view t = ReadToken(job.reading, job.status);
        CheckSecondSubrs(job);
        if (job.failed()) return false;
        if (job.reading.tok.tokenClass != tc::Name) continue;
        if (job.setup.options && job.setup.options->flag(opt::PollPrivate) && !job.reading.headerOnly && PollProgress(job)) return false;
        const std::string key(t);
        const int k = KeywordNumber(key);
        if (k == kw::CharStrings) {
            // ReadCharStrings reads the dictionary size itself.
            sink.HeaderRead();
            if (!ReadCharStrings(job, sink) || job.failed()) return false;
            continue;
        }
        ReadValueToken(job.reading, job.status);   // the value token
        if (job.failed()) return false;
        switch (k) {
        case kw::BlueValues: h.BlueValuesCount = Count(ReadIntArray(job.reading, job.status, job.setup.language, h.BlueValues, 14)); break;
        case kw::OtherBlues: h.OtherBluesCount = Count(ReadIntArray(job.reading, job.status, job.setup.language, h.OtherBlues, 10)); break;
        case kw::FamilyBlues: h.FamilyBluesCount = Count(ReadIntArray(job.reading, job.status, job.setup.language, h.FamilyBlues, 14)); break;
        case kw::FamilyOtherBlues: h.FamilyOtherBluesCount = Count(ReadIntArray(job.reading, job.status, job.setup.language, h.FamilyOtherBlues, 10)); break;
        case kw::BlueScale: StoreReal(job.reading, job.status, job.setup.language, h.BlueScale); break;
        case kw::BlueShift: StoreReal(job.reading, job.status, job.setup.language, h.BlueShift); break;
        case kw::BlueFuzz: StoreInteger(job.reading, job.status, job.setup.language, h.BlueFuzz); break;
        case kw::StdHW: ReadRealArray(job.reading, job.status, job.setup.language, &h.StdHW, 1); break;
        case kw::StdVW: ReadRealArray(job.reading, job.status, job.setup.language, &h.StdVW, 1); break;
        case kw::StemSnapH:
        case kw::StemSnapV: {
            bool hor = k == kw::StemSnapH;
            int n = ReadRealArray(job.reading, job.status, job.setup.language, hor ? h.StemSnapH : h.StemSnapV, 12);
            (hor ? h.StemSnapHCount : h.StemSnapVCount) = Count(n);
            SkipToEntryEnd(job);
            break;
        }
        case kw::ForceBold: h.ForceBold = job.reading.tok.token == "true" ? 1 : 0; break;
        case kw::lenIV: StoreInteger(job.reading, job.status, job.setup.language, job.reading.lenIV); break;
        case kw::UniqueID:
            StoreLong(job.reading, h.UniqueID);
            h.UniqueID2 = h.UniqueID;
            break;
        case kw::OtherSubrs: SkipOtherSubrs(job); break;
        case kw::Subrs:
            sink.HeaderRead();
            if (!ReadSubrs(job, sink)) return false;
            break;
        default:
            if (k >= kw::RD && k <= kw::NpBar) {
                SetProcedureWord(job.reading, key);
                if (job.reading.tok.tokenClass == tc::LBrace) SkipProcedure(job.reading, job.status);
            } else if (IsIgnoredKey(k)) {
                if (job.reading.tok.tokenClass == tc::LBrace) SkipProcedure(job.reading, job.status);
            } else {
                AppendPassThrough(job, key);
            }
            break;
        }
        if (job.failed()) return false;
    }
    job.reading.privateDone = true;
    return true;
}

}  // namespace wxr
