// The Private dictionary: hinting values, lenIV, procedure words, pass-through text,
// and the hand-over to Subrs and CharStrings.
#pragma once

#include <string_view>

namespace wxr {

struct ImportJob;
class FontProgramSink;

bool ReadPrivateDict(ImportJob& job, FontProgramSink& sink);
// The value of OtherSubrs (current token "["): skipped up to its end.
void SkipOtherSubrs(ImportJob& job);
// An entry the reader does not interpret, as one line of PostScript text for the host.
void AppendPassThrough(ImportJob& job, std::string_view key);

}  // namespace wxr
