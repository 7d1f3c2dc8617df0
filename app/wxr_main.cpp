// The filter program `wxr`. Linked statically (WXR_STATIC_FILTER) it starts without the
// dynamic loader, and hands a run that wants a display over to `wxr-display`.
#include "app/filter_program.h"

int main(int argc, char** argv) {
#ifdef WXR_STATIC_FILTER
    return wxr::FilterMain(argc, argv, "wxr-display");
#else
    return wxr::FilterMain(argc, argv);
#endif
}
