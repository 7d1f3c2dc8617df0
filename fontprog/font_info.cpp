// The FontInfo dictionary.
#include "fontprog/font_info.h"

#include <string>

#include "model/job.h"
#include "fontprog/font_keys.h"
#include "fontprog/font_stream.h"
#include "fontprog/keywords.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "resources/strings.h"

namespace wxr {

bool ReadFontInfo(ImportJob& job, FontHeader& header) {
    CheckDictSize(job.reading, job.status, job.setup.language);
    const std::int32_t size = job.reading.tok.intValue;
    job.reading.fontInfoSize = static_cast<std::int16_t>(size);
    std::int32_t entries = 0;
    bool stop = false;
    while (!stop && !job.failed() && !StreamDone(job.reading)) {
        std::string_view t = ReadToken(job.reading, job.status);
        if (job.failed()) break;
        int k = KeywordNumber(t);
        const bool word = job.reading.tok.tokenClass == tc::Word, name = job.reading.tok.tokenClass == tc::Name;
        if ((word && (k == kw::end || k == kw::eexec)) || (name && k == kw::Private)) {
            stop = true;
            break;
        }
        if (!name) continue;
        const std::string key(t);
        std::string_view value = ReadValueToken(job.reading, job.status);
        if (job.failed()) break;
        ++entries;
        // A procedure is skipped whole, as at the top level: the words and names inside it
        // ("currentdict end", "/Weight (Bad)") are none of FontInfo's.
        if (job.reading.tok.tokenClass == tc::LBrace) {
            SkipProcedure(job.reading, job.status);
            if (job.failed()) break;
            if (entries == size) break;
            continue;
        }
        switch (k) {
        case kw::version: case kw::Notice: case kw::FullName: case kw::FamilyName: case kw::Weight: {
            Complain(job, job.reading.tok.tokenClass == tc::String,
                     std::string(LoadString(str::StringExpected, job.setup.language)) + " - /" +
                         job.reading.tok.LastName.str());
            FixedText<255>& slot = k == kw::version ? header.version
                                 : k == kw::Notice  ? header.Notice
                                 : k == kw::FullName ? header.FullName
                                 : k == kw::FamilyName ? header.FamilyName
                                                       : header.Weight;
            if (k == kw::Notice && value == " ") slot.clear();
            else slot.assign(value);
            break;
        }
        case kw::isFixedPitch:
            header.isFixedPitch = value == "true" ? 1 : 0;
            Complain(job, value == "true" || value == "false",
                     std::string(LoadString(str::BooleanExpected, job.setup.language)) + " - /" +
                         job.reading.tok.LastName.str() + " " + std::string(value));
            break;
        case kw::ItalicAngle: case kw::UnderlinePosition: case kw::UnderlineThickness: {
            Complain(job, TokenIsNumber(job.reading),
                     std::string(LoadString(str::MissingNumberOf, job.setup.language)) + "/" +
                         job.reading.tok.LastName.str() + " " + std::string(value));
            float& slot = k == kw::ItalicAngle ? header.ItalicAngle
                        : k == kw::UnderlinePosition ? header.UnderlinePosition
                                                     : header.UnderlineThickness;
            slot = job.reading.tok.realValue;
            break;
        }
        default:
            if (IsBlendInfoKey(key)) {
                job.SetError(err::NotSupported);
                return false;
            }
            break;   // any other key: its one value token is read and ignored
        }
        if (entries == size) break;
    }
    return true;
}

}  // namespace wxr
