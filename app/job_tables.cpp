#include "app/job_tables.h"

#include "model/job.h"
#include "fontprog/encoding.h"

namespace wxr {

namespace {

template <typename V>
void Release(V& v) {
    V empty;
    v.swap(empty);
}

}  // namespace

void AllocateJobTables(ImportJob& job) {
    job.seacList.clear();
    job.Pfm.reset();
    job.Afm.reset();
    job.HasInf = false;
    job.lenIV = 4;
    job.SubrsCount = 0;
    job.GlyphCount = 0;
    job.subrCounter = 0;
    job.glyphCounter = 0;
    job.hintTotal = 0;
    job.progressRefresh = 0;
    job.EncodingName.clear();
    job.StandardEncodingLoaded = false;
    job.RandomBytes.clear();
    job.HeaderWritten = false;
    job.SubrsRead = false;
    job.PrivateDone = false;
    job.CharStringsDone = false;
    job.headerOnly = false;
    job.pollingOff = false;
    job.savedPasteSubrs = false;
    job.privateDictSize = 0;
    job.fontInfoSize = 0;
    job.outputSubrCount = 0;
    job.subrCallCount = 0;
    job.tok = Tokenizer{};
    job.cs = InterpreterState{};
    job.subrByOutput = SubrOutputIndex{};

    job.maxGlyphs = job.options != nullptr ? job.options->maxGlyphs() : kDefaultMaxGlyphs;
    job.glyphsLeftOut = 0;
    job.ugl2ps.clear();
    job.ugl2ps.reserve(kUgl2psRecords);
    job.glyphNames = std::make_unique<NameTable>(NameSlotsFor(job.maxGlyphs));
    job.afmNames = std::make_unique<NameTable>(NameSlotsFor(job.maxGlyphs));
    job.standardEncoding.reset();
    job.subrPoints.assign(kPointBufferEntries, OutlinePoint{});
    job.points.assign(kPointBufferEntries, OutlinePoint{});
    job.work.assign(kWorkBufferBytes + 1, 0);
    job.PassThroughText.clear();
    job.PassThroughText.reserve(kPassThroughStart);
    job.hhints.fill(Hint{});
    job.vhints.fill(Hint{});
    job.hhintCount = 0;
    job.vhintCount = 0;
    job.SubrOffsetX.fill(0);
    job.SubrOffsetY.fill(0);

    // The host's glyph list; a missing resource leaves the table empty.
    LoadCodeTable(job.ugl2ps, "UGL2PS", true);
}

void FreeJobTables(ImportJob& job) {
    job.hhintCount = 0;
    job.vhintCount = 0;
    Release(job.subrPoints);
    Release(job.points);
    Release(job.work);
    job.afmNames.reset();
    job.glyphNames.reset();
    job.standardEncoding.reset();
    Release(job.PassThroughText);
    Release(job.ugl2ps);
    Release(job.seacList);
    job.Pfm.reset();
    job.Afm.reset();
    // Per-font tables: the font program frees them when it ends; a job that stopped
    // inside it must not keep them either.
    job.glyphs.reset();
    Release(job.subrCalls);
    job.subrCallCount = 0;
    Release(job.subrs);
    job.hintMapCount = 0;
    job.subrByOutput = SubrOutputIndex{};
    job.stream = FontStream{};
}

}  // namespace wxr
