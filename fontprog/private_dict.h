// The Private dictionary with Subrs and CharStrings.
#pragma once

#include <cstdint>

namespace wxr {

struct ImportJob;

bool ReadPrivateDict(ImportJob& job);
bool ReadSubrs(ImportJob& job);
bool ReadCharStrings(ImportJob& job);
// A "FontDirectory" word after the Subrs: the second Subrs array is read and dropped.
void CheckSecondSubrs(ImportJob& job);
void DecryptCharstring(std::uint8_t* bytes, std::size_t n);

}  // namespace wxr
