// What the font program reader hands on while it reads: the end of the header
// dictionaries, each Subrs entry as (number, bytes) and each CharStrings entry as
// (name, bytes), decrypted. The import pipeline takes them and runs the stages.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace wxr {

class FontProgramSink {
public:
    virtual ~FontProgramSink() = default;

    // The dictionaries in front of Subrs or CharStrings are read: the header can be
    // written. Called at every such point; only the first call acts.
    virtual void HeaderRead() = 0;

    // The Private dictionary begins (at each of its keys); makerSignature: the encrypted
    // part's first four bytes are the maker's signature ("TSLN").
    virtual void PrivateBegin(bool makerSignature) = 0;

    // The first Subrs array begins; its SubrTable is allocated.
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

    // The font program's data is read (to its end, or up to a failure): the stages show
    // their last counts.
    virtual void ProgramEnd() {}
};

}  // namespace wxr
