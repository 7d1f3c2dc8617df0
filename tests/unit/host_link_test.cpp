// The filter's side of the host link in one process: the command line, the host
// library's text call, the host's option settings, and the messages and result block
// of HostLink with a host window of the same program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>

#include "model/font_header.h"
#include "app/host_link.h"
#include "model/import_options.h"
#include "pipeline/import_job.h"
#include "app/preferences.h"
#include "support/host_env.h"
#include "hostlib/bhex.h"
#include "hostlib/pcharstr.h"
#include "platform/files.h"
#include "platform/global_memory.h"
#include "platform/profile.h"
#include "support/recording_screens.h"

namespace wxr {
namespace {

using hosttest::ListDir;
using hosttest::PrivateRuntime;
using hosttest::ScopedEnv;
using Kind = CommandLine::Kind;

// The text before the first blank must be a whole decimal number that fits 64 bits, or the result
// is Quiet. A number with no blank behind it asks for the file dialog; with a blank it is a job,
// even if nothing follows. One @ directly after that blank marks a batch job and is removed. The
// rest is kept as it stands, so a second @ or a second blank belongs to the job text.
TEST(CommandLine, Grammar) {
    struct Case {
        const char* line;
        Kind kind;
        std::int64_t hwnd;
        bool batch;
        const char* job;
    } cases[] = {
        {"", Kind::Quiet, 0, false, ""},
        {" 12 x", Kind::Quiet, 0, false, ""},  // a leading blank: the first token is empty
        {"abc x", Kind::Quiet, 0, false, ""},
        {"12x /a.pfb", Kind::Quiet, 0, false, ""},
        {"0x10 /a.pfb", Kind::Quiet, 0, false, ""},
        {"99999999999999999999 x", Kind::Quiet, 0, false, ""},
        {"123", Kind::FileDialog, 123, false, ""},
        {"123 ", Kind::Job, 123, false, ""},
        {"123 /f.pfb", Kind::Job, 123, false, "/f.pfb"},
        {"123 /f.pfb 456", Kind::Job, 123, false, "/f.pfb 456"},  // the driver splits path and handle
        {"123 @/f.pfb 456", Kind::Job, 123, true, "/f.pfb 456"},
        {"123 @", Kind::Job, 123, true, ""},
        {"123 @@x", Kind::Job, 123, true, "@x"},
        {"123  /f.pfb", Kind::Job, 123, false, " /f.pfb"},
        {"123 a@b", Kind::Job, 123, false, "a@b"},
        {"-5 /f.pfb", Kind::Job, -5, false, "/f.pfb"},
        {"65000 x", Kind::Job, 65000, false, "x"},
    };
    for (const auto& c : cases) {
        CommandLine cl = ParseCommandLine(c.line);
        EXPECT_EQ(cl.kind, c.kind) << '"' << c.line << '"';
        // For a Quiet line only the kind is checked; the other expected values in those rows are
        // fillers.
        if (cl.kind == Kind::Quiet) continue;
        EXPECT_EQ(cl.hostWindow, c.hwnd) << c.line;
        EXPECT_EQ(cl.batch, c.batch) << c.line;
        EXPECT_EQ(cl.jobText, c.job) << c.line;
    }
}

// The program name is skipped and an empty argument keeps its place. The joined text then starts
// with a blank, its first token is empty, and the line parses as Quiet instead of taking x for the
// number.
TEST(CommandLine, ArgumentsJoinWithSingleBlanks) {
    const char* a[] = {"wxr", "12", "@/f.pfb", "77"};
    EXPECT_EQ(JoinArguments(4, a), "12 @/f.pfb 77");
    EXPECT_EQ(JoinArguments(1, a), "");
    const char* b[] = {"wxr", "", "x"};
    EXPECT_EQ(JoinArguments(3, b), " x");
    EXPECT_EQ(ParseCommandLine(JoinArguments(3, b)).kind, Kind::Quiet);
}

TEST(CommandLine, HostWindowMustBeALiveWindow) {
    PrivateRuntime rt;
    Hwnd live = CreateMessageWindow([](Hwnd, std::uint16_t, std::uint16_t, std::uint32_t) { return 0; });
    ASSERT_NE(live, 0);
    // The test makes just one window in its private runtime, so a neighbouring number stands for
    // no window. After 65535 it goes on at 1, because 0 means no window at all.
    Hwnd absent = static_cast<Hwnd>(live == 65535 ? 1 : live + 1);
    struct Case {
        std::string line;
        Hwnd want;
    } cases[] = {{std::to_string(live) + " x", live},
                 {std::to_string(live), live},
                 {std::to_string(absent) + " x", 0},
                 {"0 x", 0},
                 {"-5 x", 0},
                 {std::to_string(live + 65536) + " x", 0},  // no wrap-around into 16 bits
                 {"", 0}};
    // The parsed number has 64 bits and a window handle 16. live + 65536 has the same low 16 bits
    // as the live window, so a check made after narrowing would accept it.
    for (const auto& c : cases) EXPECT_EQ(HostWindowOf(ParseCommandLine(c.line)), c.want) << c.line;
    DestroyMessageWindow(live);
}

// The text holds at most 255 bytes, and the cut falls between UTF-8 characters. The two-byte
// letter after 254 a's would need bytes 255 and 256, so it is dropped whole and 254 bytes remain;
// after 253 a's it just fits.
TEST(HostLibrary, PcharstrMakesALengthPrefixedText) {
    struct Case {
        std::string src;
        std::string want;
    } cases[] = {
        {"/fonts/a.pfb 12", "/fonts/a.pfb 12"},
        {"", ""},
        {std::string(300, 'a'), std::string(255, 'a')},
        {std::string(254, 'a') + "\xD0\xB6" + "z", std::string(254, 'a')},  // no half character
        {std::string(253, 'a') + "\xD0\xB6" + "z", std::string(253, 'a') + "\xD0\xB6"},
    };
    for (const auto& c : cases) {
        FixedText<255> t;
        // Old contents make a call that writes nothing show up, above all in the cases that must
        // end empty.
        t.assign("stale");
        PCHARSTR(t, c.src.c_str());
        EXPECT_EQ(t.str(), c.want) << c.src.size();
    }
    FixedText<255> t;
    t.assign("stale");
    PCHARSTR(t, nullptr);
    EXPECT_TRUE(t.empty());
    std::uint8_t scratch[256];
    std::fill(std::begin(scratch), std::end(scratch), 0x5A);
    // BHEX returns 0 and leaves the buffer alone; the fill pattern would show a single byte
    // written.
    EXPECT_EQ(BHEX(scratch, 1), 0);
    EXPECT_TRUE(std::all_of(std::begin(scratch), std::end(scratch), [](std::uint8_t b) { return b == 0x5A; }));
}

TEST(HostOptions, SettingsChangeTheirBytes) {
    ImportOptions base = ImportOptions::Defaults();
    ReadPreferences(base, Profile(""));
    // Each pair is an offset in the option block and the value expected there. Bytes 12 to 15 hold
    // the hint mode and 9 to 11 the kerning source, one of them being 1 and the rest 0, so
    // choosing one must clear the others. Names and values are matched without regard to case.
    struct Case {
        const char* setting;
        std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
    } cases[] = {
        {"PasteSubrs=yes", {{3, 1}}},
        {"pastesubrs=YES", {{3, 1}}},
        {"PasteComposites=no", {{4, 0}}},
        {"Connections=no", {{6, 0}}},
        {"SkipEmptyChars=no", {{7, 0}}},
        {"Trace=yes", {{16, 1}}},
        {"HintReplace=paste", {{12, 0}, {13, 0}, {14, 1}, {15, 0}}},
        {"HintReplace=Drop", {{12, 0}, {13, 0}, {14, 0}, {15, 1}}},
        {"HintReplace=ignore", {{12, 0}, {13, 1}, {14, 0}, {15, 0}}},
        {"Kerning=afm", {{9, 1}, {10, 0}, {11, 0}}},
        {"Kerning=none", {{9, 0}, {10, 1}, {11, 0}}},
        {"Kerning=PFM", {{9, 0}, {10, 0}, {11, 1}}},
    };
    for (const auto& c : cases) {
        ImportOptions o = base;
        std::string why;
        ASSERT_TRUE(ApplyOptionSetting(o, c.setting, &why)) << c.setting << ": " << why;
        ImportOptions want = base;
        for (auto [i, v] : c.bytes) want.bytes[i] = v;
        // The whole block is compared, so a setting that also touches a byte outside its own list
        // fails.
        EXPECT_EQ(o.bytes, want.bytes) << c.setting;
    }
    ImportOptions o = base;
    std::string why;
    ASSERT_TRUE(ApplyOptionSetting(o, "AFMPath=/a;/b", &why));
    ASSERT_TRUE(ApplyOptionSetting(o, "PFMPath=/p", &why));
    // 160 characters is the longest list accepted; the next test shows 161 refused.
    ASSERT_TRUE(ApplyOptionSetting(o, "INFPath=" + std::string(160, 'i'), &why));
    EXPECT_EQ(o.list(opt::AfmPath), "/a;/b");
    EXPECT_EQ(o.list(opt::PfmPath), "/p");
    EXPECT_EQ(o.list(opt::InfPath), std::string(160, 'i'));
    EXPECT_EQ(o.bytes[opt::AfmPath + 5], 0);  // zero-terminated
}

// The lines cover a missing equals sign, values outside the allowed words, an unknown and an empty
// name, an empty value and a list that is too long. Each refusal must give a reason and leave the
// block exactly as it was.
TEST(HostOptions, BadSettingsAreRefusedAndChangeNothing) {
    const char* bad[] = {"PasteSubrs",       "PasteSubrs=on", "PasteSubrs=1", "HintReplace=fast", "Kerning=xyz",
                         "Nope=yes",         "=yes",          "Trace=",       "AFMPath=" /* filled below */};
    ImportOptions base = ImportOptions::Defaults();
    for (std::string s : bad) {
        if (s == "AFMPath=") s += std::string(161, 'a');
        ImportOptions o = base;
        std::string why;
        EXPECT_FALSE(ApplyOptionSetting(o, s, &why)) << s;
        EXPECT_FALSE(why.empty()) << s;
        EXPECT_EQ(o.bytes, base.bytes) << s;
    }
}

// A filter job wired to recording screens, and a host window in the same program that
// records what it receives (copying the result path while it handles the message).
class HostLinkTest : public ::testing::Test {
protected:
    struct Received {
        std::uint16_t msg, wParam;
        std::uint32_t lParam;
        std::string path;
    };

    // The job only holds pointers to the members set here, so they have to outlive it. The host
    // window must exist before the link, which takes its handle, and open() gives the link a
    // window of its own for messages to the filter.
    void SetUp() override {
        options = ImportOptions::Defaults();
        job.setup.options = &options;
        job.setup.header = &header;
        job.setup.profile = &profile;
        job.setup.progress = &progress;
        job.setup.messages = &messages;
        host = CreateMessageWindow([this](Hwnd, std::uint16_t m, std::uint16_t w, std::uint32_t l) {
            Received r{m, w, l, {}};
            // A zero lParam means that there is no result, so there is no block to read.
            if (m == WM_FILTER_RESULT && l != 0) {
                // The spare byte stays zero and ends the path even if the block is filled to its
                // last byte.
                char buf[kResultBlockSize + 1] = {};
                EXPECT_EQ(GlobalReadBlock(static_cast<GlobalHandle>(l), buf, kResultBlockSize),
                          static_cast<long>(kResultBlockSize));
                r.path = buf;
            }
            got.push_back(r);
            // The hook runs after the message is recorded and while the sender is still waiting,
            // so a test can send something back in the middle of a job.
            if (onMessage) onMessage(r);
            return 0;
        });
        ASSERT_NE(host, 0);
        link = std::make_unique<HostLink>(job, host);
        ASSERT_TRUE(link->open());
    }
    void TearDown() override {
        // The link goes first, while the host window and the job it refers to still exist.
        link.reset();
        DestroyMessageWindow(host);
    }

    // Allocates size bytes but fills only the first n. The caller owns the block until a message
    // hands it over.
    GlobalHandle Block(const void* data, std::size_t n, std::size_t size) {
        GlobalHandle h = GlobalAllocShared(size);
        EXPECT_NE(h, 0);
        EXPECT_TRUE(GlobalWriteBlock(h, data, n));
        return h;
    }
    GlobalHandle PathBlock(const std::string& path) { return Block(path.c_str(), path.size() + 1, 256); }
    std::string MissingFont() const { return rt.scratch().file("missing.pfb"); }
    // Shared blocks appear as entries named block-... in the runtime directory, so an empty list
    // means that none is left over.
    std::vector<std::string> Blocks() const {
        std::vector<std::string> b;
        for (auto& n : ListDir(rt.path()))
            if (n.rfind("block-", 0) == 0) b.push_back(n);
        return b;
    }

    // The order of these members matters: rt comes first because TMPDIR and the profile take their
    // paths from it, and it is destroyed after them. Temporary files thus land in the scratch
    // directory of the test.
    PrivateRuntime rt;
    ScopedEnv tmp{"TMPDIR", rt.scratch().path().c_str()};
    ImportOptions options;
    FontHeader header;
    Profile profile{rt.scratch().file("gxw.ini")};
    test::RecordingProgress progress;
    test::RecordingMessages messages;
    ImportJob job;
    Hwnd host = 0;
    std::unique_ptr<HostLink> link;
    std::vector<Received> got;
    std::function<void(const Received&)> onMessage;
};

TEST_F(HostLinkTest, ResultBlockCarriesThePathAndIsFreedAfterTheSend) {
    std::string file = rt.scratch().file("ZEZ123");
    std::ofstream(file) << "x";
    job.outcome.setResultPath(file);
    link->answerHost();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, WM_FILTER_RESULT);
    EXPECT_EQ(got[0].wParam, link->window());
    EXPECT_NE(got[0].lParam, 0u);
    EXPECT_EQ(got[0].path, file);
    // A size of -1 means that the block no longer exists. It was freed once the send returned,
    // which is why the host window copies the path while handling the message.
    EXPECT_EQ(GlobalBlockSize(static_cast<GlobalHandle>(got[0].lParam)), -1);
    EXPECT_TRUE(Blocks().empty());
    EXPECT_EQ(FileSize(file), 1);  // the host has it now

    got.clear();
    // Having no result is still an answer: the host gets the same message with 0 in place of a
    // block.
    job.outcome.setResultPath("");
    link->answerHost();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, WM_FILTER_RESULT);
    EXPECT_EQ(got[0].lParam, 0u);
}

// With the host gone nobody can take over the result file, so answerHost deletes it, which
// FileSize shows as -1, and leaves no shared block behind either.
TEST_F(HostLinkTest, NoAnswerWhenTheHostIsGoneAndNoFileOrBlockIsLeft) {
    std::string file = rt.scratch().file("ZEZ456");
    std::ofstream(file) << "x";
    job.outcome.setResultPath(file);
    DestroyMessageWindow(host);
    link->answerHost();
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(FileSize(file), -1);
    EXPECT_TRUE(Blocks().empty());
}

TEST_F(HostLinkTest, ImportTakesTheOptionBlockAndAnswersOnce) {
    // Two settings are chosen here, so that equality with the sent bytes later shows that the
    // block was taken over.
    ImportOptions sent = options;
    sent.set(opt::PasteSubrs, true);
    sent.setKerning(KerningSource::None);
    GlobalHandle opts = Block(sent.bytes.data(), opt::BlockSize, opt::BlockSize);
    // A missing font ends the job early, yet it still runs the full exchange: the started message
    // first, then exactly one result.
    GlobalHandle path = PathBlock(MissingFont());
    EXPECT_EQ(link->handleMessage(WM_FILTER_IMPORT, opts, path), 0);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].msg, WM_FILTER_STARTED);
    EXPECT_EQ(got[0].wParam, link->window());
    EXPECT_EQ(got[0].lParam, 1u);
    EXPECT_EQ(got[1].msg, WM_FILTER_RESULT);
    EXPECT_EQ(got[1].wParam, link->window());
    EXPECT_EQ(got[1].lParam, 0u);  // a missing font gives no result
    EXPECT_EQ(options.bytes, sent.bytes);
    EXPECT_EQ(GlobalBlockSize(opts), -1);    // the filter frees the host's option block
    EXPECT_EQ(GlobalBlockSize(path), 256);   // the path block stays the host's
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].rfind("File not found: ", 0), 0u) << messages.messages[0];
    // A job that came as a message leaves the filter running for the next one, even after a
    // failure.
    EXPECT_TRUE(link->running());
    GlobalFreeShared(path);
}

TEST_F(HostLinkTest, ImportWithoutBlockKeepsThePresentOptions) {
    // These settings are chosen first so that a handler falling back to the defaults would be
    // noticed.
    options.set(opt::PasteSubrs, true);
    options.setHintMode(HintMode::Drop);
    ImportOptions before = options;
    GlobalHandle path = PathBlock(MissingFont());
    link->handleMessage(WM_FILTER_IMPORT, 0, path);
    EXPECT_EQ(options.bytes, before.bytes);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].msg, WM_FILTER_STARTED);
    EXPECT_EQ(got[1].msg, WM_FILTER_RESULT);
    // A block too short for the options is not taken, and freed all the same.
    GlobalHandle shortBlock = Block("\1\1\1", 3, 3);
    link->handleMessage(WM_FILTER_IMPORT, shortBlock, path);
    EXPECT_EQ(options.bytes, before.bytes);
    EXPECT_EQ(GlobalBlockSize(shortBlock), -1);
    GlobalFreeShared(path);
}

TEST_F(HostLinkTest, ImportWithoutPathDoesNothing) {
    GlobalHandle empty = PathBlock("");
    ImportOptions before = options;
    ImportOptions sent = options;
    // The flipped setting would show if the block were applied although no job starts.
    sent.set(opt::PasteSubrs, !sent.pasteSubrs());
    // Three ways of having no path: no handle, a block with an empty text, and a number too large
    // for a 16-bit handle, which would become 0 if cut down. None of them produces a message to
    // the host, and the option block is freed each time.
    for (std::uint32_t lParam : {std::uint32_t{0}, std::uint32_t{empty}, std::uint32_t{0x10000}}) {
        GlobalHandle opts = Block(sent.bytes.data(), opt::BlockSize, opt::BlockSize);
        EXPECT_EQ(link->handleMessage(WM_FILTER_IMPORT, opts, lParam), 0);
        EXPECT_EQ(GlobalBlockSize(opts), -1) << lParam;  // no stray block
    }
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(options.bytes, before.bytes);
    GlobalFreeShared(empty);
}

TEST_F(HostLinkTest, ImportSentDuringAJobIsRefused) {
    GlobalHandle path = PathBlock(MissingFont());
    int nested = 0;
    onMessage = [&](const Received& r) {
        // The second import is sent from inside the started message, while the first job is under
        // way. The counter limits it to one attempt, so that a filter which did accept it could
        // not recurse without end.
        if (r.msg == WM_FILTER_STARTED && nested++ == 0) {
            EXPECT_EQ(SendWindowMessage(link->window(), WM_FILTER_IMPORT, 0, path), 0);
        }
    };
    link->handleMessage(WM_FILTER_IMPORT, 0, path);
    // Two messages in all: the refused import gets neither a started message nor a result of its
    // own.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].msg, WM_FILTER_STARTED);
    EXPECT_EQ(got[1].msg, WM_FILTER_RESULT);
    GlobalFreeShared(path);
}

TEST_F(HostLinkTest, CommandLineJobs) {
    struct Case {
        const char* job;
        bool staysRunning;
    } cases[] = {{"x", true}, {"@x", false}};
    for (const auto& c : cases) {
        got.clear();
        // open() must also succeed on a link that is already open, as it is in both rounds: from
        // SetUp in the first, and in the second because the first job left it running.
        ASSERT_TRUE(link->open());
        CommandLine cl = ParseCommandLine(std::string("1 ") + c.job);
        // The parsed line supplies just the kind and the batch mark. The 1 in it is not the host
        // window, which the link already has, and the text is replaced by a real path.
        cl.jobText = MissingFont();
        link->runCommandLineJob(cl);
        ASSERT_EQ(got.size(), 2u) << c.job;
        EXPECT_EQ(got[0].msg, WM_FILTER_STARTED);
        EXPECT_EQ(got[1].msg, WM_FILTER_RESULT);
        EXPECT_EQ(got[1].lParam, 0u);
        // An ordinary job leaves the filter waiting for further messages; a batch job closes its
        // window and ends it.
        EXPECT_EQ(link->running(), c.staysRunning) << c.job;
        EXPECT_EQ(IsWindowAlive(link->window()), c.staysRunning) << c.job;
    }
}

// Here the host hears only the result message with lParam 0, without a started message before it,
// and the filter then stops.
TEST_F(HostLinkTest, FileDialogPathAnswersNothingAndEnds) {
    link->runFileDialogPath();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, WM_FILTER_RESULT);
    EXPECT_EQ(got[0].lParam, 0u);
    EXPECT_FALSE(link->running());
}

TEST_F(HostLinkTest, QuitEndsTheLoopAndTheWindow) {
    // The handle is noted beforehand, since the window is destroyed by the message.
    Hwnd w = link->window();
    EXPECT_EQ(link->handleMessage(WM_FILTER_QUIT, 0, 0), 0);
    EXPECT_FALSE(link->running());
    EXPECT_FALSE(IsWindowAlive(w));
    auto start = std::chrono::steady_clock::now();
    // Once quit has been handled, the loop must return at once instead of waiting for messages.
    link->messageLoop(50);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

TEST_F(HostLinkTest, LoopEndsWhenTheHostIsGone) {
    DestroyMessageWindow(host);
    auto start = std::chrono::steady_clock::now();
    link->messageLoop(100);
    auto took = std::chrono::steady_clock::now() - start;
    // The loop notices the missing host only after a wait of about the given 100 milliseconds. The
    // lower bound leaves a little room for timer rounding, and the upper one allows for a busy
    // machine while still catching a loop that hangs.
    EXPECT_GE(took, std::chrono::milliseconds(90));
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    EXPECT_FALSE(link->running());
}

}  // namespace
}  // namespace wxr
