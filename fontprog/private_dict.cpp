// The Private dictionary: hinting values, lenIV, procedure words, pass-through text,
// and the hand-over to Subrs and CharStrings.
#include "fontprog/private_dict.h"

#include <string>

#include "fontprog/keywords.h"
#include "fontprog/font_stream.h"
#include "fontprog/private_entries.h"
#include "fontprog/program_sink.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "resources/strings.h"

namespace wxr {
namespace {

// The pass-through text is written as one record, whose length may not pass 0xFFF0 bytes.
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
void SkipToEntryEnd(FontReader& reader, Diagnostics& diag) {
    const std::string_view def = Keyword(kw::def);
    const std::string nd(SynonymWord(reader.words.ndWord.view()));
    auto atEnd = [&] {
        return reader.tok.tokenClass == tc::Word && (reader.tok.token == def || reader.tok.token == nd);
    };
    if (atEnd()) return;
    while (!diag.failed() && !StreamDone(reader)) {
        ReadToken(reader, diag);
        if (diag.failed() || atEnd()) return;
    }
}

}  // namespace

void SkipOtherSubrs(FontReader& reader, Diagnostics& diag) {
    // Comment lines may stand between the key and its value (the PostScript code of flex and
    // hint replacement is shipped with its copyright comment in front).
    if (reader.tok.tokenClass == tc::Comment || reader.tok.tokenClass == tc::LongComment) ReadValueToken(reader, diag);
    if (diag.failed()) return;
    const std::string nd(SynonymWord(reader.words.ndWord.view()));
    auto closing = [&](std::string_view t) {
        return reader.tok.tokenClass == tc::Word && (t == nd || t == "def" || t == "ND" || t == "|-");
    };
    if (reader.tok.tokenClass != tc::LBracket) {
        // The array built with puts, "4 array dup 0 {...} put ... noaccess def": it ends at
        // the word that defines it, outside the procedures.
        diag.complain(TokenIsInteger(reader),
                 std::string(LoadString(str::MissingArray, reader.settings.language)) + "/" + reader.tok.lastName.str());
        int braces = reader.tok.tokenClass == tc::LBrace ? 1 : 0;
        while (!diag.failed() && !StreamDone(reader)) {
            std::string_view t = ReadToken(reader, diag);
            if (diag.failed()) return;
            if (reader.tok.tokenClass == tc::LBrace) ++braces;
            else if (reader.tok.tokenClass == tc::RBrace) --braces;
            else if (braces <= 0 && closing(t)) return;
        }
        return;
    }
    int brackets = 1, braces = 0;
    while (!diag.failed() && !StreamDone(reader)) {
        std::string_view t = ReadToken(reader, diag);
        if (diag.failed()) return;
        switch (reader.tok.tokenClass) {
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

void AppendPassThrough(FontReader& reader, Diagnostics& diag, std::string& text, std::string_view key) {
    std::string line;
    line.reserve(64);
    line += '/';
    line += key;
    line += ' ';
    line += reader.tok.token.view();
    line += ' ';
    if (reader.tok.tokenClass == tc::LBrace || reader.tok.tokenClass == tc::LBracket) {
        int depth = 1;
        while (depth > 0 && !StreamDone(reader)) {
            ReadValueToken(reader, diag);   // a comment would hide the rest of the one-line entry
            if (diag.failed()) break;
            switch (reader.tok.tokenClass) {
            case tc::LBrace: case tc::LBracket: ++depth; break;
            case tc::RBrace: case tc::RBracket: --depth; break;
            default: break;
            }
            line += reader.tok.token.view();
            line += ' ';
        }
    }
    line += "def\r\n";
    if (text.size() + line.size() > kPassThroughLimit) {
        // The block is full: the entry is left out whole, never cut in the middle.
        diag.complain(false, "PassThrough: no room for /" + std::string(key));
        return;
    }
    if (text.capacity() < text.size() + line.size()) {
        std::size_t want = (text.size() + line.size() + kPassThroughStep - 1) / kPassThroughStep * kPassThroughStep;
        text.reserve(want < kPassThroughLimit ? want : kPassThroughLimit);
    }
    text += line;
}

bool ReadPrivateDict(FontReader& reader, ProgramFindings& found, Diagnostics& diag, FontProgramSink& sink) {
    FontProgramInfo& info = found.info;
    CheckDictSize(reader, diag, reader.settings.language);
    reader.privateDictSize = static_cast<std::int16_t>(reader.tok.intValue);
    FontHeader& h = found.header;
    while (!reader.charStringsDone && !StreamDone(reader)) {
        std::string_view t = ReadToken(reader, diag);
        CheckSecondSubrs(reader, info, diag);
        if (diag.failed()) return false;
        if (reader.tok.tokenClass != tc::Name) continue;
        if (reader.settings.pollEveryKey && !reader.headerOnly && reader.progress.poll(diag)) return false;
        const std::string key(t);
        const int k = KeywordNumber(key);
        if (k == kw::CharStrings) {
            // ReadCharStrings reads the dictionary size itself.
            sink.HeaderRead();
            if (!ReadCharStrings(reader, info, diag, sink) || diag.failed()) return false;
            continue;
        }
        ReadValueToken(reader, diag);   // the value token
        if (diag.failed()) return false;
        switch (k) {
        case kw::BlueValues: h.BlueValuesCount = Count(ReadIntArray(reader, diag, reader.settings.language, h.BlueValues, 14)); break;
        case kw::OtherBlues: h.OtherBluesCount = Count(ReadIntArray(reader, diag, reader.settings.language, h.OtherBlues, 10)); break;
        case kw::FamilyBlues: h.FamilyBluesCount = Count(ReadIntArray(reader, diag, reader.settings.language, h.FamilyBlues, 14)); break;
        case kw::FamilyOtherBlues: h.FamilyOtherBluesCount = Count(ReadIntArray(reader, diag, reader.settings.language, h.FamilyOtherBlues, 10)); break;
        case kw::BlueScale: StoreReal(reader, diag, reader.settings.language, h.BlueScale); break;
        case kw::BlueShift: StoreReal(reader, diag, reader.settings.language, h.BlueShift); break;
        case kw::BlueFuzz: StoreInteger(reader, diag, reader.settings.language, h.BlueFuzz); break;
        case kw::StdHW: ReadRealArray(reader, diag, reader.settings.language, &h.StdHW, 1); break;
        case kw::StdVW: ReadRealArray(reader, diag, reader.settings.language, &h.StdVW, 1); break;
        case kw::StemSnapH:
        case kw::StemSnapV: {
            bool hor = k == kw::StemSnapH;
            int n = ReadRealArray(reader, diag, reader.settings.language, hor ? h.StemSnapH : h.StemSnapV, 12);
            (hor ? h.StemSnapHCount : h.StemSnapVCount) = Count(n);
            SkipToEntryEnd(reader, diag);
            break;
        }
        case kw::ForceBold: h.ForceBold = reader.tok.token == "true" ? 1 : 0; break;
        case kw::lenIV: StoreInteger(reader, diag, reader.settings.language, info.lenIV); break;
        case kw::UniqueID:
            StoreLong(reader, h.UniqueID);
            h.UniqueID2 = h.UniqueID;
            break;
        case kw::OtherSubrs: SkipOtherSubrs(reader, diag); break;
        case kw::Subrs:
            sink.HeaderRead();
            if (!ReadSubrs(reader, info, diag, sink)) return false;
            break;
        default:
            if (k >= kw::RD && k <= kw::NpBar) {
                SetProcedureWord(reader, key);
                if (reader.tok.tokenClass == tc::LBrace) SkipProcedure(reader, diag);
            } else if (IsIgnoredKey(k)) {
                if (reader.tok.tokenClass == tc::LBrace) SkipProcedure(reader, diag);
            } else {
                AppendPassThrough(reader, diag, found.info.passThroughText, key);
            }
            break;
        }
        if (diag.failed()) return false;
    }
    reader.privateDone = true;
    return true;
}

}  // namespace wxr
