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
#include "resources/strings.h"
#include "model/progress_sink.h"

namespace wxr {

namespace {

// The first four decrypted bytes of the encrypted part that mark a font made by the
// maker's own font tools ("TSLN"): the sink is told at the Private dictionary.
constexpr std::array<char, 4> kMakerSignature = {'T', 'S', 'L', 'N'};

}  // namespace

bool ReadFontProgram(ImportJob& job, std::string_view path, FontProgramSink& sink) {
    job.reading.RandomBytes.clear();
    ClearPfaState(job);
    if (!OpenFontStream(job, path)) {
        // The stream's "Bad file - " text, when it set one, is shown instead; a file refused
        // for its size, or a read cancelled, keeps its own code.
        if (job.status.ErrorCode != err::FileTooLarge && job.status.ErrorCode != err::Cancelled)
            job.status.failAs(err::NotPfb);
        return false;
    }
    if (!job.setup.header) {   // every job has the application's header attached
        CloseFontStream(job.reading, job.status);
        job.status.failAs(err::NotPfb);
        return false;
    }
    FontHeader& h = *job.setup.header;
    h.BlueScale = 0.039625f;
    h.BlueFuzz = 1;
    h.BlueShift = 7.0f;
    h.UniqueID = 0;
    h.UniqueID2 = 0;
    job.reading.HeaderWritten = job.reading.subrsRead = job.reading.privateDone = job.reading.charStringsDone = false;
    job.reading.subrCounter = job.reading.glyphCounter = 0;
    job.reading.SubrsCount = 0;
    job.reading.words.setDefaults();
    job.reading.tok.pushed = 0;
    job.reading.tok.token.assign("not a name");
    job.reading.tok.tokenClass = 0;
    job.reading.tok.LastName.assign("not a token");
    // The per-font tables, freed again when the font program ends.
    job.font.subrCalls.assign(kSubrCallListSize, 0);
    job.font.glyphs = std::make_unique<GlyphTable>(static_cast<std::size_t>(job.outcome.maxGlyphs) + 1);
    job.font.hintMap.fill(0);
    job.font.hintMapCount = 0;
    SetProgressText(job, ProgressControl::StageLine, LoadString(str::ReadingHeader, job.setup.language));

    while (!StreamDone(job.reading)) {
        std::string_view t = ReadToken(job.reading, job.status);
        if (job.reading.tok.tokenClass == tc::Word && t == Keyword(kw::eexec)) StartEexec(job.reading);
        if (PollProgress(job)) break;
        CheckSecondSubrs(job);
        if (job.failed()) break;
        if (job.reading.privateDone) sink.HeaderRead();
        if (job.reading.privateDone || job.reading.charStringsDone) break;
        if (job.reading.tok.tokenClass == tc::LBrace) {
            SkipProcedure(job.reading, job.status);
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
                StartEexec(job.reading);
            if (job.reading.tok.tokenClass == tc::Name && job.reading.tok.token == Keyword(kw::Private)) k = kw::Private;
            else continue;
        }
        if (k == kw::Private) {
            const bool makerFont = job.reading.RandomBytes.len >= 4 &&
                                   std::equal(kMakerSignature.begin(), kMakerSignature.end(), job.reading.RandomBytes.data);
            sink.PrivateBegin(makerFont);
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
    if (!job.failed() && !job.reading.charStringsDone) job.SetError(err::UnexpectedEof);
    sink.ProgramEnd();
    CloseFontStream(job.reading, job.status);

    job.font.subrs.clear();
    job.font.subrs.shrink_to_fit();
    job.font.glyphs.reset();
    job.font.subrCalls.clear();
    job.font.subrCalls.shrink_to_fit();
    job.font.hintMap.fill(0);
    job.font.hintMapCount = 0;
    SetProgressText(job, ProgressControl::StageLine, LoadString(str::Finished, job.setup.language));
    return job.status.ErrorCode == 0;
}

}  // namespace wxr
