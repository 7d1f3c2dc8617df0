// The entries of the Subrs array and the CharStrings dictionary, read and decrypted for
// the font program's sink.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fontprog/program_sink.h"

namespace wxr {

struct ImportJob;

// The first Subrs array (current token: its size): every entry goes to the sink. A later
// one is passed over (SkipSubrs).
bool ReadSubrs(ImportJob& job, FontProgramSink& sink);
// A further Subrs array in the same font program, passed over entry by entry.
bool SkipSubrs(ImportJob& job);
// A "FontDirectory" word after the Subrs: the second Subrs array is read and dropped.
void CheckSecondSubrs(ImportJob& job);
// The CharStrings dictionary: every glyph program goes to the sink.
bool ReadCharStrings(ImportJob& job, FontProgramSink& sink);
void DecryptCharstring(std::uint8_t* bytes, std::size_t n);

}  // namespace wxr
