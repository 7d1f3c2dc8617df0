// The file dialog's picture strips, our own art kept as text grids: FILEDIALOG_DRIVES
// (five pictures stacked vertically: removable, fixed, network, CD-ROM, RAM disk) and
// FILEDIALOG_FOLDERS (three: a subdirectory, an ancestor, the current directory).
// Pure blue pixels are the transparent ones.
#pragma once

#include <string_view>

#include "model/screen/picture.h"

namespace wxr {

constexpr int kDrivePictures = 5;
constexpr int kFolderPictures = 3;
constexpr screen::Rgb kTransparentBlue{0, 0, 255};

// FILEDIALOG_DRIVES or FILEDIALOG_FOLDERS (case-insensitive); nullptr for other names.
const screen::Picture* LoadFileDialogPicture(std::string_view name);

}  // namespace wxr
