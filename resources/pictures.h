// The filter's pictures, our own art kept as text grids: the check box and radio
// button strips (six frames each), the spin arrows and the "more" button.
#pragma once

#include <string_view>

#include "model/screen/picture.h"

namespace wxr {

// BMP_CHECKBOX, BMP_RADIOBUTTON, SCR_BMPT, SCR_BMPB, MORE (case-insensitive); nullptr
// for any other name.
const screen::Picture* LoadPicture(std::string_view name);

}  // namespace wxr
