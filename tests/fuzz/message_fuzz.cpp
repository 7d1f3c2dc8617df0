// The decoding of what the host and the filter hand each other: the 12-byte message frame,
// the command line, the option block (any size) and the result or path block, and the
// host's --option settings. Invariants: a frame decodes to what encodes to it; an option
// block is taken only whole and always freed; what is read keeps its capacities.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "app/host_link.h"
#include "model/import_options.h"
#include "fuzz_support.h"
#include "platform/global_memory.h"
#include "platform/message_frame.h"
#include "platform/runtime_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wxr;
    static bool ready = [] {
        std::string rt = fuzz::ScratchDir() + "/rt";
        ::mkdir(rt.c_str(), 0700);
        ::setenv("WXR_RUNTIME_DIR", rt.c_str(), 1);
        return !RuntimeDirectory().empty();
    }();
    WXR_FUZZ_CHECK(ready);

    // The frame: the first 12 bytes (or fewer).
    const std::size_t frameBytes = size < kMessageFrameSize ? size : kMessageFrameSize;
    if (auto f = DecodeFrame(data, frameBytes)) {
        auto again = EncodeFrame(*f);
        WXR_FUZZ_CHECK(std::memcmp(again.data(), data, kMessageFrameSize) == 0);
    } else {
        WXR_FUZZ_CHECK(frameBytes < kMessageFrameSize || std::memcmp(data, "WXR1", 4) != 0);
    }
    WXR_FUZZ_CHECK(DecodeAnswer(EncodeAnswer(static_cast<std::int32_t>(size * 2654435761u)).data()) ==
                   static_cast<std::int32_t>(size * 2654435761u));

    // The whole input as a command line and as one --option setting.
    std::string text(reinterpret_cast<const char*>(data), size);
    CommandLine cl = ParseCommandLine(text);
    if (cl.kind == CommandLine::Kind::Quiet) WXR_FUZZ_CHECK(cl.jobText.empty());
    if (cl.kind == CommandLine::Kind::FileDialog) WXR_FUZZ_CHECK(text.find(' ') == std::string::npos);
    if (cl.kind == CommandLine::Kind::Job)
        WXR_FUZZ_CHECK(cl.jobText.size() + (cl.batch ? 1 : 0) == text.size() - text.find(' ') - 1);
    ImportOptions set = ImportOptions::Defaults();
    std::string why;
    if (!ApplyOptionSetting(set, text, &why)) WXR_FUZZ_CHECK(!why.empty());

    // The input as a shared block: the option block is taken only when it has 501 bytes.
    GlobalHandle h = GlobalAllocShared(size, true);
    WXR_FUZZ_CHECK(h != 0);
    WXR_FUZZ_CHECK(size == 0 || GlobalWriteBlock(h, data, size));
    const std::string path = ReadPathBlock(h);
    WXR_FUZZ_CHECK(path.size() <= kImportPathChars && path.find('\0') == std::string::npos);
    ImportOptions options = ImportOptions::Defaults();
    const bool taken = TakeOptionBlock(h, options);
    WXR_FUZZ_CHECK(taken == (size >= opt::BlockSize));
    WXR_FUZZ_CHECK(GlobalBlockSize(h) == -1);  // freed on every path
    if (taken) WXR_FUZZ_CHECK(std::memcmp(options.bytes.data(), data, opt::BlockSize) == 0);
    for (std::size_t list : {opt::AfmPath, opt::PfmPath, opt::InfPath})
        WXR_FUZZ_CHECK(options.list(list).size() <= opt::ListSize - 1);
    const auto mode = options.hintMode();
    WXR_FUZZ_CHECK(mode == HintMode::Read || mode == HintMode::Ignore || mode == HintMode::Paste ||
                   mode == HintMode::Drop);
    return 0;
}
