// The Private dictionary with Subrs and CharStrings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wxr {

struct ImportJob;

bool ReadPrivateDict(ImportJob& job);
bool ReadSubrs(ImportJob& job);
bool SkipSubrs(ImportJob& job);
bool ReadCharStrings(ImportJob& job);
// A "FontDirectory" word after the Subrs: the second Subrs array is read and dropped.
void CheckSecondSubrs(ImportJob& job);
// The value of OtherSubrs (current token "["): skipped up to its end.
void SkipOtherSubrs(ImportJob& job);
// An entry the reader does not interpret, as one line of PostScript text for the host.
void AppendPassThrough(ImportJob& job, std::string_view key);
void DecryptCharstring(std::uint8_t* bytes, std::size_t n);

}  // namespace wxr
