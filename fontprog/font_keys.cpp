// The keys shared by the whole-program read and the header-only read.
#include "fontprog/font_keys.h"

#include <string>

#include "fontprog/keywords.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"

namespace wxr {

// Classifies font dictionary keys and reads the simple ones into the header. ReadFontProgram
// handles FontInfo, Private and Encoding itself and passes the remaining names to ReadCommonKey,
// which falls back on the range test here for procedure words.
bool IsProcedureKey(int k) { return k >= kw::RD && k <= kw::NpBar; }

bool IsBlendKey(std::string_view key) { return key == "$Blend" || key == "Blend"; }

bool IsBlendInfoKey(std::string_view key) {
    return key == "BlendDesignPositions" || key == "BlendDesignMap" || key == "BlendAxisTypes";
}

// Called before the stream is opened, so that flags from an earlier file do not carry over.
void ClearPfaState(FontStream& stream) {
    stream.isPfa = false;
    stream.eexecActive = false;
    stream.hexEexec = false;
    stream.randomEnd = 0;
}

// True means the key was recognised, not that its value was good: read errors are left in diag.
bool ReadCommonKey(FontReader& reader, Diagnostics& diag, int k, FontHeader& h, bool showName) {
    switch (k) {
    case kw::FontMatrix:
        ReadValueToken(reader, diag);
        ReadRealArray(reader, diag, reader.settings.language, h.FontMatrix, 6);
        return true;
    case kw::FontBBox:
        ReadValueToken(reader, diag);
        ReadIntArray(reader, diag, reader.settings.language, h.FontBBox, 4);
        return true;
    case kw::UniqueID:
        ReadLong(reader, diag, h.UniqueID);
        h.UniqueID2 = h.UniqueID;
        return true;
    case kw::PaintType:
        ReadInteger(reader, diag, reader.settings.language, h.PaintType);
        return true;
    case kw::FontName: {
        ReadValueToken(reader, diag);
        std::string name(reader.tok.token.view());
        // The stored name includes a closing zero byte, so "Abc" is kept as four characters; the
        // progress line gets it without.
        name.push_back('\0');
        h.FontName.assign(name);
        if (showName) reader.progress.setText(ProgressControl::FontLine, reader.tok.token.view());
        return true;
    }
    default:
        if (IsProcedureKey(k)) {
            // Passes on the keyword table's spelling; no value is read here.
            SetProcedureWord(reader, Keyword(k));
            return true;
        }
        return false;
    }
}

}  // namespace wxr
