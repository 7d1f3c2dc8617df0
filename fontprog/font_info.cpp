// The FontInfo dictionary.
#include "fontprog/font_info.h"

#include <string>

#include "fontprog/font_keys.h"
#include "fontprog/font_stream.h"
#include "fontprog/keywords.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "resources/strings.h"

namespace wxr {

// Walks the FontInfo dictionary token by token, pairing each key name with the value token after
// it and storing the known ones in the header. The loop ends at a stop token or once the declared
// number of entries has been read, whichever comes first. Only a multiple master key gives false;
// other failures stay in diag, so a caller must check that as well.
bool ReadFontInfo(FontReader& reader, Diagnostics& diag, FontHeader& header) {
    CheckDictSize(reader, diag, reader.settings.language);
    const std::int32_t size = reader.tok.intValue;
    reader.fontInfoSize = static_cast<std::int16_t>(size);
    std::int32_t entries = 0;
    bool stop = false;
    while (!stop && !diag.failed() && !StreamDone(reader)) {
        std::string_view t = ReadToken(reader, diag);
        if (diag.failed()) break;
        int k = KeywordNumber(t);
        const bool word = reader.tok.tokenClass == tc::Word, name = reader.tok.tokenClass == tc::Name;
        // The token class matters: a name "/end" is an ordinary key. The stop token stays current,
        // because ReadFontProgram looks at it after the return to start eexec or enter Private.
        if ((word && (k == kw::end || k == kw::eexec)) || (name && k == kw::Private)) {
            stop = true;
            break;
        }
        // Words between entries, such as "def" or "readonly", are passed over and do not count as
        // entries.
        if (!name) continue;
        // A copy, since t is only a view and reading the value may replace the text behind it.
        const std::string key(t);
        std::string_view value = ReadValueToken(reader, diag);
        if (diag.failed()) break;
        ++entries;
        // A procedure is skipped whole, as at the top level: the words and names inside it
        // ("currentdict end", "/Weight (Bad)") are none of FontInfo's.
        if (reader.tok.tokenClass == tc::LBrace) {
            SkipProcedure(reader, diag);
            if (diag.failed()) break;
            // A skipped procedure counts as an entry too, or the count would fall behind the
            // declared size.
            if (entries == size) break;
            continue;
        }
        switch (k) {
        case kw::version: case kw::Notice: case kw::FullName: case kw::FamilyName: case kw::Weight: {
            diag.complain(reader.tok.tokenClass == tc::String,
                     std::string(LoadString(str::StringExpected, reader.settings.language)) + " - /" +
                         reader.tok.lastName.str());
            FixedText<255>& slot = k == kw::version ? header.version
                                 : k == kw::Notice  ? header.Notice
                                 : k == kw::FullName ? header.FullName
                                 : k == kw::FamilyName ? header.FamilyName
                                                       : header.Weight;
            // A Notice of one blank is stored as empty.
            if (k == kw::Notice && value == " ") slot.clear();
            else slot.assign(value);
            break;
        }
        case kw::isFixedPitch:
            // Anything but "true" gives 0, even a value that is complained about.
            header.isFixedPitch = value == "true" ? 1 : 0;
            diag.complain(value == "true" || value == "false",
                     std::string(LoadString(str::BooleanExpected, reader.settings.language)) + " - /" +
                         reader.tok.lastName.str() + " " + std::string(value));
            break;
        case kw::ItalicAngle: case kw::UnderlinePosition: case kw::UnderlineThickness: {
            diag.complain(TokenIsNumber(reader),
                     std::string(LoadString(str::MissingNumberOf, reader.settings.language)) + "/" +
                         reader.tok.lastName.str() + " " + std::string(value));
            float& slot = k == kw::ItalicAngle ? header.ItalicAngle
                        : k == kw::UnderlinePosition ? header.UnderlinePosition
                                                     : header.UnderlineThickness;
            slot = reader.tok.realValue;
            break;
        }
        default:
            if (IsBlendInfoKey(key)) {
                diag.fail(err::NotSupported);
                return false;
            }
            break;   // any other key: its one value token is read and ignored
        }
        // With size 2 the loop ends after the second value, leaving the closing "end" to the
        // caller, which ignores it as a plain word. With size 0 the count is already 1 here and
        // never matches, so a stop token has to end the loop.
        if (entries == size) break;
    }
    return true;
}

}  // namespace wxr
