// What the glyph builder asks of the one who runs the glyphs: the slots of glyph names, the
// glyphs left out for want of one, the standard names of codes, the name table and seac
// list of the job, and the write of a finished glyph.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/glyph_table.h"
#include "model/outline.h"

namespace wxr {

class OutlineBuilder;

class GlyphSite {
public:
    virtual ~GlyphSite() = default;
    // The GlyphNameTable slot of the name (as stored: with its closing zero byte), or -1.
    virtual int slotOf(std::string_view name) = 0;
    // A glyph that found no slot because every slot was taken.
    virtual void leftOut(std::string_view name) = 0;
    // The standard name of a code, with a zero byte appended.
    virtual std::string standardName(int code) = 0;
    // The GlyphNameTable, or nullptr when the job has none.
    virtual const NameTable* glyphNames() = 0;
    // A composite to be written once the glyphs are (newest at the back).
    virtual void addSeac(const SeacRecord& record) = 0;
    // Writes the finished outline of builder (the glyph of CharStrings entry index); slot is
    // what slotOf gave for the glyph's name when the builder started the glyph.
    virtual void write(OutlineBuilder& builder, std::int16_t index, int slot) = 0;
};

}  // namespace wxr
