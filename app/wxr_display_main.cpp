// `wxr-display`: the filter linked dynamically, so that it can load the screen module.
// A statically linked `wxr` runs it in its own place when a display is wanted.
#include "app/filter_program.h"

int main(int argc, char** argv) { return wxr::FilterMain(argc, argv); }
