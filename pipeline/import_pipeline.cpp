/*
 * Turns one font program into the record groups of the exchange file. ReadFont prepares the font's
 * tables and passes the pipeline itself to ReadFontProgram, whose callbacks then do the work while
 * that call runs. Subroutine bytes go either straight into the SubrTable or into read_, and
 * SubrsEnd settles whether they are converted or pasted before the glyphs that call them are run.
 * Glyphs go one by one through a single reused builder, and composites follow once the glyphs are
 * done. The callbacks share job_, scratch_ and read_, so SubrsBegin has to precede Subr, and Subr
 * has to precede SubrsEnd.
 */
#include "pipeline/import_pipeline.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "pipeline/import_job.h"
#include "charstring/char_builder.h"
#include "charstring/interpreter.h"
#include "charstring/subr_analysis.h"
#include "charstring/subr_builder.h"
#include "exchange/exchange_writer.h"
#include "pipeline/job_writer.h"
#include "exchange/records.h"
#include "fontprog/font_program.h"
#include "fontprog/font_reader.h"
#include "pipeline/composites.h"
#include "pipeline/glyph_output.h"
#include "pipeline/record_sources.h"
#include "resources/strings.h"
#include "model/progress_sink.h"

namespace wxr {

ImportPipeline::ImportPipeline(ImportJob& job, BuilderWrap wrap) : job_(job), site_(job, scratch_), wrap_(std::move(wrap)) {
    job_.policy = ResolvePolicy(job_.setup.options, job_.setup.settings);
    // PrivateBegin and ConvertReadSubrs can turn pasteSubrs on in mid-font; this copy is what
    // ReadFont puts back at its end.
    resolvedPaste_ = job_.policy.pasteSubrs;
}

bool ImportPipeline::ReadFont(std::string_view path) {
    if (job_.setup.header == nullptr) {   // every job has the application's header attached
        job_.status.failAs(err::NotPfb);
        return false;
    }
    // The per-font tables, given back when the font program ends.
    scratch_.cs.glyphMode = false;
    job_.font.subrCalls.assign(kSubrCallListSize, 0);
    job_.font.glyphs = std::make_unique<GlyphTable>(static_cast<std::size_t>(job_.outcome.maxGlyphs) + 1);
    job_.font.hintMap.fill(0);
    job_.font.hintMapCount = 0;

    FontReader reader(ReadingSettings::From(job_.setup.options, job_.setup.language), job_.progress());
    ProgramFindings found{*job_.setup.header, job_.program, job_.tables.glyphNames, job_.tables.standardEncoding,
                          job_.outcome.maxGlyphs};
    // The callbacks run inside this call, so the tables above must be ready by now. The result is
    // held rather than returned at once, so that the tables are given back after a failure too.
    const bool ok = ReadFontProgram(reader, path, found, job_.status, *this);

    job_.font.subrs.clear();
    // clear() alone keeps a vector's capacity; this asks for the memory itself to be given back.
    job_.font.subrs.shrink_to_fit();
    job_.font.glyphs.reset();
    job_.font.subrCalls.clear();
    job_.font.subrCalls.shrink_to_fit();
    job_.font.hintMap.fill(0);
    job_.font.hintMapCount = 0;
    // What the maker's signature or the subroutines turned on holds for this font only.
    job_.policy.pasteSubrs = resolvedPaste_;
    return ok;
}

void ImportPipeline::WriteKerning() { WriteJobKerning(job_); }

// Looks for the name anywhere in encodingName. SubrsEnd and CharStringsEnd both ask, one writing
// the group on false and the other on true, so encodingName must not change between them.
bool ImportPipeline::SubrGroupAfterGlyphs() const {
    return job_.program.encodingName.view().find("StandardEncoding") != std::string_view::npos;
}

template <class Builder>
bool ImportPipeline::Interpret(Builder& builder, std::span<const std::uint8_t> bytes) {
    CharstringContext& context = site_.context();
    if (!wrap_) {
        if constexpr (std::is_same_v<Builder, CharOutlineBuilder>) return InterpretGlyph(context, builder, bytes);
        else if constexpr (std::is_same_v<Builder, SubrOutlineBuilder>) return InterpretSubr(context, builder, bytes);
        else return InterpretCharstring(context, builder, bytes);
    }
    // A wrapper is known only as an OutlineBuilder, so it takes the general interpreter. When
    // wrap_ returns null, the builder runs unwrapped.
    const std::unique_ptr<OutlineBuilder> outer = wrap_(builder);
    return InterpretCharstring(context, outer ? *outer : builder, bytes);
}

void ImportPipeline::HeaderRead() {
    if (!job_.program.headerWritten) {
        WriteHeaderGroups(JobWriter(job_), HeaderSourcesOf(job_));
        job_.program.headerWritten = true;
    }
}

void ImportPipeline::PrivateBegin(bool makerSignature) {
    if (makerSignature && job_.policy.pasteMakerFonts) job_.policy.pasteSubrs = true;
}

void ImportPipeline::SubrsBegin(std::int32_t count) {
    job_.font.subrs.assign(static_cast<std::size_t>(count) + kSubrTableSpare, SubrEntry{});
    job_.font.subrCallCount = 0;
    scratch_.cs.glyphMode = false;
    // Remembers whether Subr stores bytes directly in the entries. pasteSubrs may still turn on in
    // ConvertReadSubrs, so SubrsEnd cannot tell this from the policy.
    pasteAtStart_ = job_.policy.pasteSubrs;
    read_.clear();
    if (!pasteAtStart_) read_.reserve(static_cast<std::size_t>(count));
}

void ImportPipeline::Subr(std::int16_t number, std::vector<std::uint8_t>&& bytes) {
    const auto length = static_cast<std::uint16_t>(bytes.size());
    SubrEntry& e = job_.font.subrs[static_cast<std::size_t>(number)];
    // The standard subroutines stand among the first five entries of the array.
    if (job_.program.subrCounter < 5) {
        if (IsStandardSubr(job_.program.lenIV, bytes.data(), length, number)) e.flags |= sf::StdSubr;
        if (IsStandardHintSubr(job_.program.lenIV, bytes.data(), length)) e.flags |= sf::StdHintSubr;
    }
    // Moving empties bytes, so this comes after the standard-subroutine checks, which read them.
    if (job_.policy.pasteSubrs) {
        e.charstring = std::move(bytes);
        e.length = length;
    } else if (!pasteAtStart_) {
        read_.push_back(ReadSubr{number, std::move(bytes)});
    }
}

// Works in two passes: every subroutine is scanned before the first is converted, because a single
// one that cannot stand alone switches the whole font to pasting.
bool ImportPipeline::ConvertReadSubrs() {
    // Scanned and converted in increasing number, whatever order the file lists them in:
    // a call of a lower number reads the callee's finished advance.
    std::stable_sort(read_.begin(), read_.end(), [](const ReadSubr& a, const ReadSubr& b) { return a.number < b.number; });
    job_.progress().setText(ProgressControl::StageLine, LoadString(str::PreparingSubrs, job_.setup.language));
    // A reference, so setting it changes the job's policy, which the glyph and subroutine writers
    // read later.
    bool& paste = job_.policy.pasteSubrs;
    for (const ReadSubr& t : read_) {
        if (paste) break;
        const SubrEntry& e = job_.font.subrs[static_cast<std::size_t>(t.number)];
        // Standard subroutines are not scanned, so they cannot force pasting.
        if (e.flags & (sf::StdSubr | sf::StdHintSubr)) continue;
        if (ScanSubrStack(site_.context(), t.number, t.bytes.data(), static_cast<std::uint16_t>(t.bytes.size())))
            paste = true;
    }
    if (paste) {
        // One subroutine cannot stand alone: all are pasted into the glyphs instead.
        for (ReadSubr& t : read_) {
            // The stable sort keeps equal numbers in file order, so the later definition wins: 7,
            // 4, 7 is stored as 4, 7, 7 and the second 7 overwrites the first.
            SubrEntry& e = job_.font.subrs[static_cast<std::size_t>(t.number)];
            e.length = static_cast<std::uint16_t>(t.bytes.size());
            e.charstring = std::move(t.bytes);
        }
        return true;
    }
    for (ReadSubr& t : read_) {
        SubrOutlineBuilder builder(site_.context(), t.number);
        const bool ok = Interpret(builder, t.bytes);
        // Swapping with an empty vector frees these bytes at once, where clear() would hold them
        // until the loop ends.
        std::vector<std::uint8_t>().swap(t.bytes);
        if (!ok) return false;
    }
    return true;
}

bool ImportPipeline::SubrsEnd() {
    // Nothing is converted when the bytes already stand in the entries or the job has no options;
    // both count as success.
    const bool converted = pasteAtStart_ || !job_.setup.options || ConvertReadSubrs();
    read_.clear();
    if (!converted) return false;
    // Runs before the group is written, since SubrGroupSourcesOf reads the outputSubrCount passed
    // here.
    if (!AnalyzeSubrs(site_.context(), job_.tables.outputSubrCount)) return false;
    if (!SubrGroupAfterGlyphs()) WriteSubrGroup(JobWriter(job_), SubrGroupSourcesOf(job_));
    return !job_.failed();
}

void ImportPipeline::CharStringsBegin() {
    // WriteGlyph passes this on to SubrOutlinesOf, which then adds the index by output number and
    // the kept boxes.
    scratch_.cs.glyphMode = true;
    BeginGlyphGroup(JobWriter(job_));
}

bool ImportPipeline::CharString(std::int16_t index, std::string_view name, std::span<const std::uint8_t> bytes) {
    scratch_.cs.glyphName.assign(name);
    // The first glyph makes the builder and later ones restart it. The name is set beforehand
    // because WriteGlyph takes it from the scratch state.
    if (glyph_) glyph_->Start(index);
    else glyph_.emplace(site_.context(), site_, index);
    return Interpret(*glyph_, bytes);
}

void ImportPipeline::ProgramEnd() { job_.progress().setNumber(ProgressControl::HintsCounter, scratch_.hintTotal); }

void ImportPipeline::CharStringsEnd() {
    // Composites come after the last glyph, whose kept records they copy, and before the glyph
    // group is closed.
    ProcessComposites(job_, site_);
    EndGlyphGroup(JobWriter(job_));
    if (SubrGroupAfterGlyphs()) WriteSubrGroup(JobWriter(job_), SubrGroupSourcesOf(job_));
}

}  // namespace wxr
