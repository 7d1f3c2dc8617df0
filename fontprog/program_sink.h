// What the font program reader hands on while it reads: the end of the header
// dictionaries, each Subrs entry as (number, bytes) and each CharStrings entry as
// (name, bytes), decrypted. The import pipeline takes them and runs the stages.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <memory>
#include <vector>

#include "model/font_header.h"
#include "model/font_program_info.h"
#include "model/glyph_table.h"

namespace wxr {

// Where the reading of a font program puts what it finds besides the sink's hand-over: the
// font header, the values the later stages read, and the encoding's name tables (made on
// demand, glyph slots up to maxGlyphs).
struct ProgramFindings {
    FontHeader& header;
    FontProgramInfo& info;
    std::unique_ptr<NameTable>& glyphNames;
    std::unique_ptr<NameTable>& standardEncoding;
    int maxGlyphs = 0;
};

class FontProgramSink {
public:
    virtual ~FontProgramSink() = default;

    // The dictionaries in front of Subrs or CharStrings are read: the header can be
    // written. Called at every such point; only the first call acts.
    virtual void HeaderRead() = 0;

    // The Private dictionary begins (at each of its keys); makerSignature: the encrypted
    // part's first four bytes are the maker's signature ("TSLN").
    virtual void PrivateBegin(bool makerSignature) = 0;

    // The first Subrs array begins, count entries declared (0..32767).
    virtual void SubrsBegin(std::int32_t count) = 0;
    // One entry of it inside the array's range, decrypted.
    virtual void Subr(std::int16_t number, std::vector<std::uint8_t>&& bytes) = 0;
    // The array is read; false when the job must stop.
    virtual bool SubrsEnd() = 0;

    // The CharStrings dictionary begins, its size read and valid.
    virtual void CharStringsBegin() = 0;
    // One glyph program, decrypted; false when the job must stop.
    virtual bool CharString(std::int16_t index, std::string_view name, std::span<const std::uint8_t> bytes) = 0;
    // The dictionary is read to its end.
    virtual void CharStringsEnd() = 0;

    // The reading is over and the file about to be closed (not called when it could not be opened).
    virtual void ProgramEnd() {}
};

}  // namespace wxr
