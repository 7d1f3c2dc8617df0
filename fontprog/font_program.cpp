// The whole font program, from the opening of the file to its end.
#include "fontprog/font_program.h"

#include <algorithm>
#include <array>
#include <memory>

#include "fontprog/encoding.h"
#include "fontprog/font_info.h"
#include "fontprog/font_keys.h"
#include "fontprog/font_stream.h"
#include "fontprog/keywords.h"
#include "fontprog/private_dict.h"
#include "fontprog/private_entries.h"
#include "fontprog/program_sink.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "resources/strings.h"

namespace wxr {

namespace {

// The first four decrypted bytes of the encrypted part that mark a font made by the
// maker's own font tools ("TSLN"): the sink is told at the Private dictionary.
constexpr std::array<char, 4> kMakerSignature = {'T', 'S', 'L', 'N'};

}  // namespace

bool ReadFontProgram(FontReader& reader, std::string_view path, ProgramFindings& found, Diagnostics& diag,
                     FontProgramSink& sink) {
    FontProgramInfo& info = found.info;
    reader.randomBytes.clear();
    ClearPfaState(reader.stream);
    if (!OpenFontStream(reader, diag, path)) {
        // The stream's "Bad file - " text, when it set one, is shown instead; a file refused
        // for its size, or a read cancelled, keeps its own code.
        if (diag.ErrorCode != err::FileTooLarge && diag.ErrorCode != err::Cancelled) diag.failAs(err::NotPfb);
        return false;
    }
    FontHeader& h = found.header;
    h.BlueScale = 0.039625f;
    h.BlueFuzz = 1;
    h.BlueShift = 7.0f;
    h.UniqueID = 0;
    h.UniqueID2 = 0;
    info.headerWritten = reader.subrsRead = reader.privateDone = reader.charStringsDone = false;
    info.subrCounter = info.glyphCounter = 0;
    info.subrsCount = 0;
    reader.words.setDefaults();
    reader.tok.pushed = 0;
    reader.tok.token.assign("not a name");
    reader.tok.tokenClass = 0;
    reader.tok.lastName.assign("not a token");
    reader.progress.setText(ProgressControl::StageLine, LoadString(str::ReadingHeader, reader.settings.language));

    while (!StreamDone(reader)) {
        std::string_view t = ReadToken(reader, diag);
        if (reader.tok.tokenClass == tc::Word && t == Keyword(kw::eexec)) StartEexec(reader);
        if (reader.progress.poll(diag)) break;
        CheckSecondSubrs(reader, info, diag);
        if (diag.failed()) break;
        if (reader.privateDone) sink.HeaderRead();
        if (reader.privateDone || reader.charStringsDone) break;
        if (reader.tok.tokenClass == tc::LBrace) {
            SkipProcedure(reader, diag);
            continue;
        }
        if (reader.tok.tokenClass != tc::Name) continue;
        if (IsBlendKey(t)) {
            diag.fail(err::NotSupported);
            break;
        }
        int k = KeywordNumber(t);
        if (k == kw::FontInfo) {
            if (!ReadFontInfo(reader, diag, h)) break;
            // A FontInfo without its "end" may stop at "eexec" or at the Private key: they
            // are acted on here, as the top level would have.
            if (reader.tok.tokenClass == tc::Word && reader.tok.token == Keyword(kw::eexec) && !reader.stream.eexecActive)
                StartEexec(reader);
            if (reader.tok.tokenClass == tc::Name && reader.tok.token == Keyword(kw::Private)) k = kw::Private;
            else continue;
        }
        if (k == kw::Private) {
            const bool makerFont = reader.randomBytes.len >= 4 &&
                                   std::equal(kMakerSignature.begin(), kMakerSignature.end(), reader.randomBytes.data);
            sink.PrivateBegin(makerFont);
            if (!ReadPrivateDict(reader, found, diag, sink) || diag.failed()) break;
            continue;
        }
        if (k == kw::Encoding) {
            ReadEncoding(reader, diag, found);
            continue;
        }
        ReadCommonKey(reader, diag, k, h, true);
    }

    // The data ended before the CharStrings dictionary was read to its end: the font was
    // cut short (in its cleartext or its encrypted part), and a font without glyphs is no
    // result for the host.
    if (!diag.failed() && !reader.charStringsDone) diag.fail(err::UnexpectedEof);
    sink.ProgramEnd();
    CloseFontStream(reader, diag);
    reader.progress.setText(ProgressControl::StageLine, LoadString(str::Finished, reader.settings.language));
    return diag.ErrorCode == 0;
}

}  // namespace wxr
