/*
 * Turns a record tag into a readable name, with one switch over the tag constants and no state of
 * its own. Single records are matched by their constant, and the brackets of a group by the value
 * that GroupBegin or GroupEnd gives for its group number, the same helpers the writers use. The
 * names are string literals, so a returned view stays valid for the whole run and nobody has to
 * free it. A tag that is not listed gives an empty view.
 */
#include "exchange/tags.h"

namespace wxr::tag {

std::string_view Name(std::uint16_t t) {
    // Case labels must be distinct constants, so two listed tags with the same value stop the
    // build. This also means that GroupBegin and GroupEnd must remain usable in constant
    // expressions.
    switch (t) {
    case Open: return "Open";
    case End: return "End";
    case Open2: return "Open2";
    case Close: return "Close";
    case Note: return "Note";
    case GroupBegin(FontInfoGroup): return "FontInfoBegin";
    case GroupBegin(PrivateGroup): return "PrivateBegin";
    // The word Group stays in this name and in those of the subroutine brackets, because
    // GlyphBegin and SubrBegin below name the records that open a single glyph or subroutine. The
    // other groups have no such pair and use shorter names.
    case GroupBegin(GlyphGroup): return "GlyphGroupBegin";
    case GroupBegin(SubrGroup): return "SubrGroupBegin";
    case GroupBegin(EncodingGroup): return "EncodingBegin";
    case GroupBegin(KernPairGroup): return "KernPairsBegin";
    case GroupBegin(TrackKernGroup): return "TrackKernBegin";
    case GroupBegin(CodeNameGroup): return "CodeNamesBegin";
    case GroupEnd(FontInfoGroup): return "FontInfoEnd";
    case GroupEnd(PrivateGroup): return "PrivateEnd";
    case GroupEnd(GlyphGroup): return "GlyphGroupEnd";
    case GroupEnd(SubrGroup): return "SubrGroupEnd";
    case GroupEnd(EncodingGroup): return "EncodingEnd";
    case GroupEnd(KernPairGroup): return "KernPairsEnd";
    case GroupEnd(TrackKernGroup): return "TrackKernEnd";
    case GroupEnd(CodeNameGroup): return "CodeNamesEnd";
    case FullName: return "FullName";
    case FontName: return "FontName";
    case FamilyName: return "FamilyName";
    case Weight: return "Weight";
    case ItalicAngle: return "ItalicAngle";
    case UnderlinePosition: return "UnderlinePosition";
    case UnderlineThickness: return "UnderlineThickness";
    case FontMatrix: return "FontMatrix";
    case FontBBox: return "FontBBox";
    case FixedPitch: return "FixedPitch";
    case PaintType: return "PaintType";
    case Reserved1: return "Reserved1";
    case Notice: return "Notice";
    case Reserved2: return "Reserved2";
    case Ascender: return "Ascender";
    case Descender: return "Descender";
    case CapHeight: return "CapHeight";
    case XHeight: return "XHeight";
    case UniqueID: return "UniqueID";
    case Version: return "Version";
    case CharSet: return "CharSet";
    case PitchFamily: return "PitchFamily";
    case MenuName: return "MenuName";
    case PclTypeface: return "PclTypeface";
    case VpTypeface: return "VpTypeface";
    case PclSymbolSet: return "PclSymbolSet";
    case BlueValues: return "BlueValues";
    case OtherBlues: return "OtherBlues";
    case FamilyBlues: return "FamilyBlues";
    case FamilyOtherBlues: return "FamilyOtherBlues";
    case BlueScale: return "BlueScale";
    case BlueShift: return "BlueShift";
    case BlueFuzz: return "BlueFuzz";
    case StdHW: return "StdHW";
    case StdVW: return "StdVW";
    case StemSnapH: return "StemSnapH";
    case StemSnapV: return "StemSnapV";
    case ForceBold: return "ForceBold";
    case PassThrough: return "PassThrough";
    case Panose: return "Panose";
    case PclVendor: return "PclVendor";
    case GlyphSlot: return "GlyphSlot";
    case Points: return "Points";
    case HHints: return "HHints";
    case VHints: return "VHints";
    case Top: return "Top";
    case Left: return "Left";
    case TopOffset: return "TopOffset";
    case GlyphZero: return "GlyphZero";
    case Advance: return "Advance";
    case Composite: return "Composite";
    case GlyphBegin: return "GlyphBegin";
    case GlyphEnd: return "GlyphEnd";
    case GlyphName: return "GlyphName";
    case GlyphCode: return "GlyphCode";
    case HintMap: return "HintMap";
    case Stem3: return "Stem3";
    case SubrNumber: return "SubrNumber";
    case SubrDx: return "SubrDx";
    case SubrDy: return "SubrDy";
    case SubrBox: return "SubrBox";
    case SubrBegin: return "SubrBegin";
    case SubrEnd: return "SubrEnd";
    case KernPair: return "KernPair";
    case TrackKern: return "TrackKern";
    // Both the encoding group and the code name group write this tag, so the name alone does not
    // tell which one a record belongs to; the enclosing bracket does.
    case CodeName: return "CodeName";
    // A new tag gives an empty name until it gets a case above, and the compiler does not point
    // that out, since the switch runs over a plain number.
    default: return {};
    }
}

}  // namespace wxr::tag
