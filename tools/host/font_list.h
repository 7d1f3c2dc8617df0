// A session's fonts: each FONT as given, and the Type 1 fonts of each directory.
#pragma once

#include <string>
#include <vector>

namespace wxr::host {

// Whether a file name is a Type 1 font program's: .pfb, .pfa or .t1, in any case.
bool HasType1Extension(const std::string& name);

// The operands with each directory replaced by its Type 1 fonts in name order (recursive: in
// its subdirectories too, each directory's entries in name order). A directory that cannot
// be listed or holds no font is reported on stderr.
std::vector<std::string> ListFonts(const std::vector<std::string>& operands, bool recursive);

}  // namespace wxr::host
