// The host link: command line, WM_FILTER_* messages, result block.
#include "app/host_link.h"
#include "app/job_report.h"
#include "model/text.h"

#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <utility>

#include <cctype>

#include "app/import_driver.h"
#include "exchange/exchange_writer.h"
#include "pipeline/job_writer.h"
#include "pipeline/import_job.h"
#include "app/preferences.h"
#include "hostlib/pcharstr.h"
#include "platform/files.h"
#include "platform/global_memory.h"
#include "platform/screen/dialog.h"
#include "platform/signals.h"
#include "ui/file_dialog.h"

namespace wxr {

namespace {
// How long the host may take to handle WM_FILTER_STARTED or WM_FILTER_RESULT.
constexpr int kHostAnswerMs = 10000;
}  // namespace

CommandLine ParseCommandLine(std::string_view line) {
    CommandLine cl;
    if (line.empty()) return cl;
    auto blank = line.find(' ');
    std::string_view token = line.substr(0, blank);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (token.empty() || ec != std::errc() || end != token.data() + token.size()) return cl;
    cl.hostWindow = value;
    if (blank == std::string_view::npos) {
        cl.kind = CommandLine::Kind::FileDialog;
        return cl;
    }
    cl.kind = CommandLine::Kind::Job;
    std::string_view job = line.substr(blank + 1);
    if (!job.empty() && job.front() == '@') {
        cl.batch = true;
        job.remove_prefix(1);
    }
    cl.jobText = std::string(job);
    return cl;
}

std::string JoinArguments(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

Hwnd HostWindowOf(const CommandLine& cl, pid_t* owner, int* connection) {
    if (owner) *owner = 0;
    if (connection) *connection = -1;
    if (cl.kind == CommandLine::Kind::Quiet || cl.hostWindow < 1 || cl.hostWindow > 65535) return 0;
    auto h = static_cast<Hwnd>(cl.hostWindow);
    WindowProbe probe = ProbeWindow(h, connection != nullptr);
    if (!probe.alive) return 0;
    if (owner) *owner = probe.owner;
    if (connection) *connection = probe.connection;
    return h;
}

HostLink::~HostLink() {
    screen::WatchWhileModal(nullptr, nullptr);
    screen::OnDisplayLost(nullptr, nullptr);
    close();
}

bool HostLink::open() {
    quit_ = false;
    self_ = CreateMessageWindow([this](Hwnd, std::uint16_t msg, std::uint16_t wParam, std::uint32_t lParam) {
        return handleMessage(msg, wParam, lParam);
    });
    // The host is the program that owns its window now: only its messages are served, and
    // the answers go to it alone, not to whoever holds that handle after it.
    if (hostPid_ == 0) hostPid_ = WindowOwner(host_);
    if (self_ != 0 && hostPid_ != 0) RestrictWindowPeer(self_, hostPid_);
    hostWatch_.watch(hostPid_);
    // A dialog does not outlive the host or a stop signal, nor the filter its display.
    screen::WatchWhileModal(&HostLink::DialogMustEnd, this);
    screen::OnDisplayLost(&HostLink::EndWithoutDisplay, this);
    return self_ != 0;
}

bool HostLink::DialogMustEnd(void* link) {
    return InterruptPending() || EndRequested() || static_cast<const HostLink*>(link)->hostWatch_.ended();
}

void HostLink::EndWithoutDisplay(void* link) {
    HostLink& self = *static_cast<HostLink*>(link);
    ImportJob& job = self.job_;
    if (self.owesAnswer_) {
        if (!job.outcome.resultComplete) {
            // The job was still running, or failed: nothing of it reaches the host.
            JobWriter(job).Close();
            std::string partial = job.outcome.resultPath();
            if (!partial.empty() && PathExists(partial)) RemoveTempFile(partial);
            job.outcome.setResultPath("");
        }
        WriteJobReport(self.reportFd_, job);
        self.answerHost();
    }
    self.close();
    std::fflush(stdout);
    std::fprintf(stderr, "wxr: the display is gone: the filter ends\n");
    std::fflush(stderr);
    ::_exit(0);
}

void HostLink::close() {
    DropWindowConnection(std::exchange(hostConnection_, -1));
    if (self_ != 0) DestroyMessageWindow(self_);
    self_ = 0;
    quit_ = true;
}

void HostLink::runJob(std::string_view jobText) {
    // Busy from WM_FILTER_STARTED to the answer: the host may send while it handles them.
    busy_ = true;
    owesAnswer_ = true;
    std::fflush(stdout);  // the token trace shares the host's output: keep the lines whole
    SendOptions toHost;
    toHost.timeoutMs = kHostAnswerMs;
    toHost.peer = hostPid_;
    toHost.connection = std::exchange(hostConnection_, -1);
    TrySendWindowMessage(host_, WM_FILTER_STARTED, self_, 1, toHost);
    FixedText<255> text;
    std::string zeroTerminated(jobText);
    PCHARSTR(text, zeroTerminated.c_str());
    RunImportJob(job_, text.view(), wrap_, &carry_);
    WriteJobReport(reportFd_, job_);
    answerHost();
    busy_ = false;
}

void HostLink::runCommandLineJob(const CommandLine& cl) {
    runJob(cl.jobText);
    if (cl.batch || EndRequested() || hostWatch_.ended()) close();
}

void HostLink::runFileDialogPath(std::string_view lastDirectory) {
    DropWindowConnection(std::exchange(hostConnection_, -1));  // no WM_FILTER_STARTED here
    owesAnswer_ = true;
    FileDialogRequest request;
    request.flags = 0x610;
    request.parent = self_;
    bool brief = job_.setup.options != nullptr && job_.setup.options->flag(opt::UserLevel);
    request.templateName = brief ? "I_T1_B" : "I_T1";
    request.title = "Type 1 Import";
    request.name = std::string(lastDirectory);
    request.pattern = "*.pfb";
    request.defaultExtension = "pfb";
    job_.outcome.setResultPath("");
    if (RunFileDialog(request, brief, job_.setup, job_.status) == 1) {
        // The chosen path goes to the job whole: it never passes a command line.
        busy_ = true;
        RunImportOfFile(job_, request.name, wrap_, &carry_);
        WriteJobReport(reportFd_, job_);
        busy_ = false;
    }
    answerHost();
    close();
}

void HostLink::answerHost() {
    owesAnswer_ = false;
    std::string path = job_.outcome.resultPath();
    GlobalHandle block = 0;
    if (!path.empty()) block = GlobalAllocSharedWith(kResultBlockSize, path.c_str(), path.size() + 1);
    std::fflush(stdout);
    // A host that is gone takes no connection: the send tells, no probe before it is needed.
    SendOptions toHost;
    toHost.timeoutMs = kHostAnswerMs;
    toHost.peer = hostPid_;
    bool delivered = TrySendWindowMessage(host_, WM_FILTER_RESULT, self_, block, toHost).has_value();
    if (block != 0) GlobalFreeShared(block);
    // An exchange file nobody was told about would stay behind: remove it.
    if (!path.empty() && (block == 0 || !delivered)) RemoveTempFile(path);
    else if (!path.empty()) ReleaseTempFile(path);  // the host has it now
    job_.outcome.setResultPath("");
}

bool TakeOptionBlock(std::uint16_t handle, ImportOptions& options) {
    if (handle == 0) return false;
    std::array<std::uint8_t, opt::BlockSize> block{};
    bool whole = GlobalReadBlock(handle, block.data(), block.size()) == static_cast<long>(block.size());
    GlobalFreeShared(handle);
    if (whole) options.bytes = block;
    return whole;
}

std::string ReadPathBlock(std::uint32_t handle) {
    if (handle == 0 || handle > 0xFFFF) return {};
    std::array<char, kImportPathChars + 1> buf{};
    if (GlobalReadBlock(static_cast<GlobalHandle>(handle), buf.data(), kImportPathChars) < 0) return {};
    return std::string(buf.data());
}

std::int32_t HostLink::handleMessage(std::uint16_t msg, std::uint16_t wParam, std::uint32_t lParam) {
    switch (msg) {
    case WM_FILTER_IMPORT: {
        // The host hands its option block over with the message: it is freed here on
        // every path, also when no job runs (a refused, empty or pathless import).
        ImportOptions block;
        bool haveBlock = wParam != 0 && TakeOptionBlock(wParam, block);
        // One job at a time: an import sent while a job runs is refused.
        if (busy_ || lParam == 0) return 0;
        std::string path = ReadPathBlock(lParam);
        if (path.empty()) return 0;
        if (haveBlock) *job_.setup.options = block;  // else the present options stay
        runJob(path);
        if (EndRequested() || hostWatch_.ended()) {  // SIGTERM, SIGHUP or the host's end during the job: answered, now the end
            if (self_ != 0) DestroyMessageWindow(self_);
            quit_ = true;
        }
        return 0;
    }
    case WM_FILTER_QUIT:
        // Ends the message loop; a job that is running finishes and answers first.
        // The handle stays known so that a running job's answer still names it.
        if (self_ != 0) DestroyMessageWindow(self_);
        quit_ = true;
        return 0;
    default:
        return 0;
    }
}

void HostLink::messageLoop(int checkMs) {
    using Clock = std::chrono::steady_clock;
    auto lastCheck = Clock::now();
    while (running()) {
        ServeMessagesOrFd(checkMs, SignalWakeFd());
        DrainSignalWakeups();
        // Between jobs a Ctrl-C, SIGTERM or SIGHUP ends the filter the way WM_FILTER_QUIT does.
        if (!running() || EndRequested() || TakeInterrupt() || hostWatch_.ended()) break;
        if (Clock::now() - lastCheck >= std::chrono::milliseconds(checkMs)) {
            // The host is gone when nobody answers at its handle, or somebody else does.
            pid_t owner = WindowOwner(host_);
            if (owner == 0 || (hostPid_ != 0 && owner != hostPid_)) break;
            lastCheck = Clock::now();
        }
    }
    close();
}

bool ApplyOptionSetting(ImportOptions& o, std::string_view kv, std::string* why) {
    auto eq = kv.find('=');
    if (eq == std::string_view::npos) {
        *why = "--option needs KEY=VALUE: " + std::string(kv);
        return false;
    }
    std::string_view key = kv.substr(0, eq), value = kv.substr(eq + 1);
    auto yesNo = [&](std::size_t byte) {
        if (SameNoCase(value, "yes")) o.set(byte, true);
        else if (SameNoCase(value, "no")) o.set(byte, false);
        else {
            *why = std::string(key) + " takes yes or no, not " + std::string(value);
            return false;
        }
        return true;
    };
    struct Flag { const char* name; std::size_t byte; };
    static constexpr Flag flags[] = {{"PasteSubrs", opt::PasteSubrs},
                                     {"PasteComposites", opt::PasteComposites},
                                     {"Connections", opt::Connections},
                                     {"SkipEmptyChars", opt::SkipEmptyChars},
                                     {"Trace", opt::TokenTrace}};
    for (const auto& f : flags)
        if (SameNoCase(key, f.name)) return yesNo(f.byte);
    if (SameNoCase(key, "HintReplace")) {
        static constexpr std::pair<const char*, HintMode> modes[] = {
            {"read", HintMode::Read}, {"ignore", HintMode::Ignore}, {"paste", HintMode::Paste}, {"drop", HintMode::Drop}};
        for (const auto& [name, mode] : modes)
            if (SameNoCase(value, name)) {
                o.setHintMode(mode);
                return true;
            }
        *why = "HintReplace takes read, ignore, paste or drop, not " + std::string(value);
        return false;
    }
    if (SameNoCase(key, "Kerning")) {
        static constexpr std::pair<const char*, KerningSource> kinds[] = {
            {"afm", KerningSource::Afm}, {"pfm", KerningSource::Pfm}, {"none", KerningSource::None}};
        for (const auto& [name, kind] : kinds)
            if (SameNoCase(value, name)) {
                o.setKerning(kind);
                return true;
            }
        *why = "Kerning takes afm, pfm or none, not " + std::string(value);
        return false;
    }
    static constexpr std::pair<const char*, std::size_t> lists[] = {
        {"AFMPath", opt::AfmPath}, {"PFMPath", opt::PfmPath}, {"INFPath", opt::InfPath}};
    for (const auto& [name, offset] : lists)
        if (SameNoCase(key, name)) {
            if (value.size() > opt::ListSize - 1) {
                *why = std::string(name) + " holds at most 160 characters";
                return false;
            }
            o.setList(offset, value);
            return true;
        }
    if (SameNoCase(key, "MaxGlyphs")) {
        int n = 0;
        if (!ParseMaxGlyphs(value, n, false)) {
            *why = "MaxGlyphs takes a whole number from 640 to 32767, not " + std::string(value);
            return false;
        }
        o.setMaxGlyphs(n);
        return true;
    }
    *why = "unknown option key: " + std::string(key);
    return false;
}

}  // namespace wxr
