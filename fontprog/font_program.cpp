// The whole font program, from the opening of the file to its end.
#include "fontprog/font_program.h"

#include <algorithm>
#include <array>
#include <memory>

#include "model/job.h"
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
#include "platform/profile.h"
#include "resources/strings.h"
#include "ui/progress.h"

namespace wxr {

namespace {

// The first four decrypted bytes of the encrypted part that mark a font made by the
// maker's own font tools ("TSLN"): such a font is read with PasteSubrs on.
constexpr std::array<char, 4> kMakerSignature = {'T', 'S', 'L', 'N'};

}  // namespace

bool ReadFontProgram(ImportJob& job, std::string_view path, FontProgramSink& sink) {
    job.RandomBytes.clear();
    ClearPfaState(job);
    if (!OpenFontStream(job, path)) {
        job.ErrorCode = err::NotPfb;   // the stream's "Bad file - " text, when it set one, is shown instead
        return false;
    }
    if (!job.header) {   // every job has the application's header attached
        CloseFontStream(job);
        job.ErrorCode = err::NotPfb;
        return false;
    }
    FontHeader& h = *job.header;
    h.BlueScale = 0.039625f;
    h.BlueFuzz = 1;
    h.BlueShift = 7.0f;
    h.UniqueID = 0;
    h.UniqueID2 = 0;
    job.HeaderWritten = job.SubrsRead = job.PrivateDone = job.CharStringsDone = false;
    job.cs.glyphMode = false;
    job.subrCounter = job.glyphCounter = 0;
    job.SubrsCount = 0;
    job.words.setDefaults();
    job.tok.pushed = 0;
    job.tok.token.assign("not a name");
    job.tok.tokenClass = 0;
    job.tok.LastName.assign("not a token");
    // The per-font tables, freed again when the font program ends.
    job.subrCalls.assign(kSubrCallListSize, 0);
    job.glyphs = std::make_unique<GlyphTable>(static_cast<std::size_t>(job.maxGlyphs) + 1);
    job.hintMap.fill(0);
    job.hintMapCount = 0;
    SetProgressText(job, ProgressControl::StageLine, LoadString(8302));

    bool privateSeen = false;
    bool savedPaste = job.options ? job.options->pasteSubrs() : false;
    while (!StreamDone(job)) {
        std::string_view t = ReadToken(job);
        if (job.tok.tokenClass == tc::Word && t == Keyword(kw::eexec)) StartEexec(job);
        if (PollProgress(job)) break;
        CheckSecondSubrs(job);
        if (job.failed()) break;
        if (job.PrivateDone) sink.HeaderRead();
        if (job.PrivateDone || job.CharStringsDone) break;
        if (job.tok.tokenClass == tc::LBrace) {
            SkipProcedure(job);
            continue;
        }
        if (job.tok.tokenClass != tc::Name) continue;
        if (IsBlendKey(t)) {
            job.SetError(err::NotSupported);
            break;
        }
        int k = KeywordNumber(t);
        if (k == kw::FontInfo) {
            if (!ReadFontInfo(job, h)) break;
            // A FontInfo without its "end" may stop at "eexec" or at the Private key: they
            // are acted on here, as the top level would have.
            if (job.tok.tokenClass == tc::Word && job.tok.token == Keyword(kw::eexec) && !job.stream.EexecActive)
                StartEexec(job);
            if (job.tok.tokenClass == tc::Name && job.tok.token == Keyword(kw::Private)) k = kw::Private;
            else continue;
        }
        if (k == kw::Private) {
            if (!privateSeen) {
                privateSeen = true;
                savedPaste = job.options ? job.options->pasteSubrs() : false;
                job.savedPasteSubrs = savedPaste;
            }
            bool makerFont = job.RandomBytes.len >= 4 &&
                             std::equal(kMakerSignature.begin(), kMakerSignature.end(), job.RandomBytes.data);
            bool honour = job.profile ? job.profile->ReadBool("Type1Import", "Tessellon", true) : true;
            if (makerFont && honour && job.options) job.options->set(opt::PasteSubrs, true);
            if (!ReadPrivateDict(job, sink) || job.failed()) break;
            continue;
        }
        if (k == kw::Encoding) {
            ReadEncoding(job);
            continue;
        }
        ReadCommonKey(job, k, h, true);
    }

    // The data ended before the CharStrings dictionary was read to its end: the font was
    // cut short (in its cleartext or its encrypted part), and a font without glyphs is no
    // result for the host.
    if (!job.failed() && !job.CharStringsDone) job.SetError(err::UnexpectedEof);
    SetProgressNumber(job, ProgressControl::HintsCounter, job.hintTotal);
    CloseFontStream(job);
    if (privateSeen && job.options) job.options->set(opt::PasteSubrs, savedPaste);

    job.subrs.clear();
    job.subrs.shrink_to_fit();
    job.glyphs.reset();
    job.subrCalls.clear();
    job.subrCalls.shrink_to_fit();
    job.hintMap.fill(0);
    job.hintMapCount = 0;
    SetProgressText(job, ProgressControl::StageLine, LoadString(8303));
    return job.ErrorCode == 0;
}

}  // namespace wxr
