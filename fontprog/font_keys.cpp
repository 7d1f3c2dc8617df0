// The keys shared by the whole-program read and the header-only read.
#include "fontprog/font_keys.h"

#include <string>

#include "model/job.h"
#include "fontprog/keywords.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "model/progress_sink.h"

namespace wxr {

bool IsProcedureKey(int k) { return k >= kw::RD && k <= kw::NpBar; }

bool IsBlendKey(std::string_view key) { return key == "$Blend" || key == "Blend"; }

bool IsBlendInfoKey(std::string_view key) {
    return key == "BlendDesignPositions" || key == "BlendDesignMap" || key == "BlendAxisTypes";
}

void ClearPfaState(ImportJob& job) {
    job.reading.stream.IsPfa = false;
    job.reading.stream.EexecActive = false;
    job.reading.stream.HexEexec = false;
    job.reading.stream.randomEnd = 0;
}

bool ReadCommonKey(ImportJob& job, int k, FontHeader& h, bool showName) {
    switch (k) {
    case kw::FontMatrix:
        ReadValueToken(job.reading, job.status);
        ReadRealArray(job.reading, job.status, job.setup.language, h.FontMatrix, 6);
        return true;
    case kw::FontBBox:
        ReadValueToken(job.reading, job.status);
        ReadIntArray(job.reading, job.status, job.setup.language, h.FontBBox, 4);
        return true;
    case kw::UniqueID:
        ReadLong(job.reading, job.status, h.UniqueID);
        h.UniqueID2 = h.UniqueID;
        return true;
    case kw::PaintType:
        ReadInteger(job.reading, job.status, job.setup.language, h.PaintType);
        return true;
    case kw::FontName: {
        ReadValueToken(job.reading, job.status);
        std::string name(job.reading.tok.token.view());
        name.push_back('\0');
        h.FontName.assign(name);
        if (showName) SetProgressText(job, ProgressControl::FontLine, job.reading.tok.token.view());
        return true;
    }
    default:
        if (IsProcedureKey(k)) {
            SetProcedureWord(job.reading, Keyword(k));
            return true;
        }
        return false;
    }
}

}  // namespace wxr
