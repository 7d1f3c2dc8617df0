// A stand-in filter that writes down what its host hands over, one line a job, into
// $WXR_STAND_IN_LOG: "start M" for the job of its command line, "import B L PATH M" for each
// WM_FILTER_IMPORT (B: "block" or "0" for wParam, L: the path block's handle, M: the
// MaxGlyphs the options it holds then name). It takes the blocks as the filter does (the
// option block copied and freed, the path copied), answers every job with no result and
// ends on WM_FILTER_QUIT.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/host_link.h"
#include "model/import_options.h"
#include "platform/window.h"

namespace {

std::FILE* g_log = nullptr;

void Line(const std::string& text) {
    if (g_log == nullptr) return;
    std::fputs((text + "\n").c_str(), g_log);
    std::fflush(g_log);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace wxr;
    if (argc < 3) return 2;
    if (const char* log = std::getenv("WXR_STAND_IN_LOG"); log && *log) g_log = std::fopen(log, "w");
    const Hwnd host = static_cast<Hwnd>(std::strtoul(argv[1], nullptr, 10));
    ImportOptions options = ImportOptions::Defaults();
    bool quit = false;
    Hwnd self = 0;
    self = CreateMessageWindow([&](Hwnd, std::uint16_t msg, std::uint16_t wParam, std::uint32_t lParam) {
        if (msg == WM_FILTER_QUIT) {
            quit = true;
            return 0;
        }
        if (msg != WM_FILTER_IMPORT) return 0;
        const bool block = wParam != 0 && TakeOptionBlock(wParam, options);
        const std::string path = ReadPathBlock(lParam);
        Line("import " + std::string(block ? "block" : "0") + " " + std::to_string(lParam) + " " + path + " " +
             std::to_string(options.maxGlyphs()));
        SendWindowMessage(host, WM_FILTER_STARTED, self, 1);
        SendWindowMessage(host, WM_FILTER_RESULT, self, 0);
        return 0;
    });
    if (self == 0) return 1;
    if (argc > 3) TakeOptionBlock(static_cast<std::uint16_t>(std::strtoul(argv[3], nullptr, 10)), options);
    Line("start " + std::to_string(options.maxGlyphs()));
    SendWindowMessage(host, WM_FILTER_STARTED, self, 1);
    SendWindowMessage(host, WM_FILTER_RESULT, self, 0);
    while (!quit && IsWindowAlive(host)) ServeMessages(1000);
    DestroyMessageWindow(self);
    if (g_log != nullptr) std::fclose(g_log);
    return 0;
}
