// The host library's help texts for the file dialog and the import options dialog.
// A text that goes on in the next number ends in "@".
#pragma once

#include <string_view>

namespace wxr {

// The text of number id, or an empty view when the library has none.
std::string_view LoadHostLibraryString(int id);

}  // namespace wxr
