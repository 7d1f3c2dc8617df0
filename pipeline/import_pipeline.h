// The stages of one import after the companion files: the font program is read, and the
// charstrings it hands on are converted and written in the exchange file's group order.
// The import driver owns one per font; it works on the job only (no files of its own,
// no screen). It resolves the font's ConversionPolicy (job.policy) when it is made and
// is the only one to change it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "fontprog/program_sink.h"
#include "charstring/char_builder.h"
#include "charstring/charstring_scratch.h"
#include "pipeline/charstring_site.h"

namespace wxr {

struct ImportJob;
class OutlineBuilder;

// Wraps each builder the import makes, e.g. to watch every outline as it is written; the
// wrapper works on the wrapped builder's data (see OutlineBuilder). Empty: the builders
// as they are.
using BuilderWrap = std::function<std::unique_ptr<OutlineBuilder>(OutlineBuilder& inner)>;

class ImportPipeline final : public FontProgramSink {
public:
    explicit ImportPipeline(ImportJob& job, BuilderWrap wrap = {});

    // Reads the font program at path: header groups, subroutine and glyph groups and the
    // composites. False when the font gave no result.
    bool ReadFont(std::string_view path);
    // The kerning groups, from the metrics files read before.
    void WriteKerning();

    // The font program reader's hand-over.
    void HeaderRead() override;
    void PrivateBegin(bool makerSignature) override;
    void SubrsBegin(std::int32_t count) override;
    void Subr(std::int16_t number, std::vector<std::uint8_t>&& bytes) override;
    bool SubrsEnd() override;
    void CharStringsBegin() override;
    bool CharString(std::int16_t index, std::string_view name, std::span<const std::uint8_t> bytes) override;
    void CharStringsEnd() override;
    void ProgramEnd() override;

private:

    // A subroutine read while subroutines are kept, converted once the array is read.
    struct ReadSubr {
        std::int16_t number = 0;
        std::vector<std::uint8_t> bytes;
    };
    // The subroutine group follows the glyph group for a font in the standard encoding
    // and comes before it otherwise.
    bool SubrGroupAfterGlyphs() const;
    // Runs one charstring with builder, wrapped when a wrap is given; the glyph and the
    // subroutine builders unwrapped are run by their own types.
    template <class Builder>
    bool Interpret(Builder& builder, std::span<const std::uint8_t> bytes);
    // The subroutines read with PasteSubrs off: scanned, then converted or kept for pasting.
    bool ConvertReadSubrs();

    ImportJob& job_;
    CharstringScratch scratch_;   // the font's charstring state and buffers
    JobCharstringSite site_;   // the charstring runs' context and the glyph builder's site
    std::optional<CharOutlineBuilder> glyph_;   // the font's glyph builder, started for each glyph
    BuilderWrap wrap_;
    bool pasteAtStart_ = false;
    bool resolvedPaste_ = false;   // pasteSubrs as the options and settings resolved it
    std::vector<ReadSubr> read_;
};

}  // namespace wxr
