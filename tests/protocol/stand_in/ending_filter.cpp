// A stand-in filter that is already ending when its host sends the next job: it answers
// the job of its command line with no result, closes its window and takes three seconds to
// end, as a filter does whose display is gone or that got a Ctrl-C between jobs. When it
// ends by itself it writes "ended" to $WXR_STAND_IN_MARK.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/host_link.h"
#include "platform/window.h"

int main(int argc, char** argv) {
    using namespace wxr;
    if (argc < 3) return 2;
    const Hwnd host = static_cast<Hwnd>(std::strtoul(argv[1], nullptr, 10));
    const Hwnd self = CreateMessageWindow([](Hwnd, std::uint16_t, std::uint16_t, std::uint32_t) { return 0; });
    if (self == 0) return 1;
    SendWindowMessage(host, WM_FILTER_STARTED, self, 1);
    SendWindowMessage(host, WM_FILTER_RESULT, self, 0);
    DestroyMessageWindow(self);
    ::sleep(3);
    if (const char* mark = std::getenv("WXR_STAND_IN_MARK"); mark && *mark) {
        if (std::FILE* f = std::fopen(mark, "w")) {
            std::fputs("ended\n", f);
            std::fclose(f);
        }
    }
    return 0;
}
