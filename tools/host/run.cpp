#include "tools/host/run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <unistd.h>
#include <utility>

#include "app/host_link.h"
#include "platform/files.h"
#include "platform/global_memory.h"
#include "platform/runtime_dir.h"
#include "tools/host/filter_process.h"
#include "tools/host/font_list.h"
#include "tools/host/font_look.h"
#include "tools/host/option_block.h"
#include "tools/host/result_files.h"
#include "tools/host/summary.h"
#include "tools/ufo/ufo_writer.h"

namespace wxr::host {
namespace {

// A font of the run: its path, where its result goes (empty: it stays where the filter put
// it), the look taken before it was sent and the block it was sent with.
struct FontJob {
    std::string font;
    std::string target;
    FontLook look;
    ImportOptions options;
    int maxGlyphs = 0;
    bool chosen = false;   // pick: the filter's file dialog chose the font
    std::string ufo;       // --ufo: where its UFO goes (empty: none)
};

// A font path travels in the protocol's job text: no blank, at most 255 bytes.
std::string PathProblem(const std::string& f) {
    if (f.find(' ') != std::string::npos) return "a font path with a blank cannot be passed to the filter: " + f;
    if (f.size() > kImportPathChars) return "a font path holds at most 255 bytes: " + f;
    return {};
}

// The look at a font and the block it is sent with: MaxGlyphs as many as the font needs
// unless the profile or an --option gave it.
void Prepare(FontJob& job, const OptionBlock& block, bool sendsBlock) {
    const bool countGlyphs = sendsBlock && !block.maxGlyphsGiven;
    job.look = LookAtFont(job.font, countGlyphs);
    job.options = block.options;
    if (countGlyphs && job.look.glyphCount > 0)
        job.options.setMaxGlyphs(SlotsFor(job.look.glyphCount));
    job.maxGlyphs = job.options.maxGlyphs();
}

GlobalHandle NewOptionBlock(const Request& rq, const FontJob& job) {
    if (rq.noOptions) return 0;
    return GlobalAllocSharedWith(opt::BlockSize, job.options.bytes.data(), opt::BlockSize);
}

// A block the host allocated and has not handed over: freed when it goes.
struct OwnBlock {
    GlobalHandle h = 0;
    OwnBlock() = default;
    OwnBlock(const OwnBlock&) = delete;
    OwnBlock& operator=(const OwnBlock&) = delete;
    ~OwnBlock() { reset(); }
    void reset() {
        if (h != 0) GlobalFreeShared(h);
        h = 0;
    }
    GlobalHandle release() { return std::exchange(h, 0); }
};

// The path block of a session: one block for all its fonts, holding the font at hand while
// its WM_FILTER_IMPORT is handled (the filter copies the path then) and rewritten whole for
// the next one. False when it cannot be made or written.
bool PutPath(OwnBlock& block, const std::string& font) {
    char bytes[kResultBlockSize] = {};
    std::memcpy(bytes, font.c_str(), std::min(font.size(), kResultBlockSize - 1));
    if (block.h == 0) {
        block.h = GlobalAllocSharedWith(kResultBlockSize, bytes, kResultBlockSize);
        return block.h != 0;
    }
    return GlobalWriteBlock(block.h, bytes, kResultBlockSize);
}

// Each answer's result goes to its place once, in the order they came, and its font's line
// is printed.
class Placer {
public:
    Placer(std::vector<FontJob>& jobs, Summary& summary) : jobs_(jobs), summary_(summary) {}

    void place(const FilterProcess& filter) {
        const auto& answers = filter.answers();
        for (; next_ < answers.size(); ++next_) {
            const JobAnswer& a = answers[next_];
            FontJob* job = next_ < jobs_.size() ? &jobs_[next_] : nullptr;
            const std::string font = job ? job->font : std::string("the chosen font");
            if (a.path.empty()) {
                ++failed_;
                std::string cause = a.reported && a.code > 0 ? FailureCause(job ? job->look : FontLook{}, a.code)
                                    : a.reported && a.code == 0 ? std::string("the filter's result was refused")
                                    : job && job->chosen                  ? std::string("no font was chosen")
                                    : job && !job->look.notAFont.empty() ? job->look.notAFont
                                                                         : std::string("no result");
                summary_.failure(font, cause, &a);
                continue;
            }
            std::string to = job ? job->target : std::string();
            if (!to.empty() && !MoveFile(a.path, to)) {
                const int e = errno;
                std::fprintf(stderr, "wxr-host: cannot move %s to %s: %s; the result was removed\n", a.path.c_str(),
                             to.c_str(), std::strerror(e));
                ::unlink(a.path.c_str());
                ++moveFailed_;
                summary_.failure(font, std::string("the result could not be moved (") + std::strerror(e) + ")", nullptr);
                continue;
            }
            const bool known = job != nullptr && !job->chosen;
            const std::string result = to.empty() ? a.path : to;
            RecheckListing(listing_);
            FontOutcome o = summary_.result(
                font, result, a, known ? KerningSource(job->font, job->options, a.kernFrom, &listing_) : std::string(),
                job ? job->maxGlyphs : 0);
            if (o == FontOutcome::Partial) ++partial_;
            else ++whole_;
            if (job && !job->ufo.empty()) writeUfo(font, result, job->ufo);
        }
    }
    std::size_t placed() const { return next_; }
    std::size_t whole() const { return whole_; }
    std::size_t partial() const { return partial_; }
    std::size_t failed() const { return failed_; }
    std::size_t moveFailed() const { return moveFailed_; }
    std::size_t ufoFailed() const { return ufoFailed_; }

private:
    // The result's font as a UFO, written from its exchange file.
    void writeUfo(const std::string& font, const std::string& exchange, const std::string& ufo) {
        std::string error;
        std::vector<std::string> warnings;
        const bool ok = ufo::WriteUfo(exchange, ufo, error, &warnings);
        for (const auto& w : warnings) std::fprintf(stderr, "wxr-host: %s: %s\n", ufo.c_str(), w.c_str());
        if (!ok) {
            std::fprintf(stderr, "wxr-host: %s: no UFO: %s\n", font.c_str(), error.c_str());
            ++ufoFailed_;
        }
    }

    std::vector<FontJob>& jobs_;
    Summary& summary_;
    DirectoryNames listing_;   // the last font's directory, for the fonts after it there
    std::size_t next_ = 0, whole_ = 0, partial_ = 0, failed_ = 0, moveFailed_ = 0, ufoFailed_ = 0;
};

}  // namespace

int BadUsage(const std::string& why) {
    std::fprintf(stderr, "wxr-host: %s\n", why.c_str());
    std::fprintf(stderr, "Try 'wxr-host --help'.\n");
    return kExitUsage;
}

int Run(const Request& rq) {
    const bool session = rq.command == "session", pick = rq.command == "pick";
    for (const auto& f : rq.fonts)
        if (std::string why = PathProblem(f); !why.empty()) return BadUsage(why);
    std::string why;
    OptionBlock block;
    if (!MakeOptionBlock(FilterProgram(), rq.optionTexts, block, why)) return BadUsage(why);

    // The fonts, and where each result goes.
    std::vector<FontJob> jobs;
    std::vector<std::string> skipped;   // found in a directory, but not passable to the filter
    for (const auto& f : session ? ListFonts(rq.fonts, rq.recursive) : rq.fonts) {
        if (!PathProblem(f).empty()) {
            skipped.push_back(f);
            continue;
        }
        jobs.push_back(FontJob{f, {}, {}, {}, 0, false, {}});
    }
    if (session && jobs.empty() && skipped.empty()) {
        std::fprintf(stderr, "wxr-host: no font to import\n");
        return kExitNoResult;
    }
    std::error_code ec;
    if (!rq.out.empty()) {
        if (session) {
            std::vector<std::string> names;
            for (const auto& j : jobs) names.push_back(j.font);
            std::vector<std::string> targets = SessionTargets(rq.out, names);
            for (std::size_t i = 0; i < jobs.size(); ++i) jobs[i].target = targets[i];
            std::filesystem::create_directories(rq.out, ec);
        } else if (NamesDirectory(rq.out)) {
            std::filesystem::create_directories(rq.out, ec);
            const std::string dir = rq.out.back() == '/' ? rq.out : rq.out + "/";
            if (pick) jobs.push_back(FontJob{"the chosen font", dir + "chosen.zez", {}, block.options, 0, true, {}});
            else jobs[0].target = dir + ResultNameFor(jobs[0].font);
        } else if (pick) {
            jobs.push_back(FontJob{"the chosen font", rq.out, {}, block.options, 0, true, {}});
        } else {
            jobs[0].target = rq.out;
        }
    }
    if (!rq.ufo.empty()) {
        if (session) {
            std::vector<std::string> names;
            for (const auto& j : jobs) names.push_back(j.font);
            std::vector<std::string> targets = SessionTargets(rq.ufo, names, ".ufo");
            for (std::size_t i = 0; i < jobs.size(); ++i) jobs[i].ufo = targets[i];
            std::filesystem::create_directories(rq.ufo, ec);
        } else {
            jobs[0].ufo = rq.ufo;
        }
    }
    // A result never replaces a font of the run or one of its companion files.
    ProtectedFiles protectedFiles;
    std::set<std::string> seen;   // a font named twice is looked at once
    for (const auto& j : jobs)
        if (!pick && seen.insert(j.font).second) protectedFiles.addFont(j.font, block.options);
    for (const auto& j : jobs)
        if (std::string hit = j.target.empty() ? std::string() : protectedFiles.matching(j.target); !hit.empty())
            return BadUsage("-o " + j.target + " is " + (hit == j.target ? "" : hit + ", ") +
                            "a file the import reads; nothing was imported");

    if (RuntimeDirectory(&why).empty()) {
        std::fprintf(stderr, "wxr-host: %s\n", why.c_str());
        return kExitNoResult;
    }
    if (pick && jobs.empty()) jobs.push_back(FontJob{"the chosen font", {}, {}, block.options, 0, true, {}});
    for (auto& j : jobs)
        if (j.chosen) j.maxGlyphs = block.options.maxGlyphs();   // the filter reads its preferences
    Summary summary(jobs.size() + skipped.size());
    for (const auto& f : skipped) summary.failure(f, "a path with a blank cannot be passed to the filter", nullptr);

    FilterProcess host;
    host.setQuiet(rq.quiet);
    if (!host.open()) {
        std::fprintf(stderr, "wxr-host: cannot create the host window\n");
        return kExitNoResult;
    }
    std::vector<std::string> args{std::to_string(host.window())};
    GlobalHandle firstBlock = 0;
    if (!pick && !jobs.empty()) {
        Prepare(jobs[0], block, !rq.noOptions);
        firstBlock = NewOptionBlock(rq, jobs[0]);
        if (!rq.noOptions && firstBlock == 0) {
            std::fprintf(stderr, "wxr-host: cannot allocate the option block\n");
            return kExitNoResult;
        }
        args.push_back((rq.batch ? "@" : "") + jobs[0].font);
        if (firstBlock != 0) args.push_back(std::to_string(firstBlock));
        summary.progress(0, jobs[0].font);
    }
    if (!host.start(args)) {
        GlobalFreeShared(firstBlock);
        return kExitNoResult;
    }
    // The next font of a session, looked at once: its block when its options differ from
    // those the filter holds (the options of the font before it, sent with its block or
    // kept by the filter); else the import goes without one and the filter keeps them.
    std::size_t prepared = 0;     // jobs[0] is looked at above
    OwnBlock nextBlock;           // the block of jobs[prepared], not handed over yet
    bool nextNeedsBlock = false;
    auto prepare = [&](std::size_t i) {
        if (!session || i >= jobs.size() || i <= prepared) return;
        prepared = i;
        Prepare(jobs[i], block, !rq.noOptions);
        nextBlock.reset();
        nextNeedsBlock = !rq.noOptions && jobs[i].options.bytes != jobs[i - 1].options.bytes;
        if (nextNeedsBlock) nextBlock.h = NewOptionBlock(rq, jobs[i]);
    };
    // A pick shows the file dialog to a person: no limit there.
    if (!jobs.empty() || pick)
        if (!host.waitFor(
                [&] {
                    if (host.jobsStarted() > 0) prepare(1);   // while the filter works on the first
                    return !host.answers().empty();
                },
                pick ? -1 : JobLimitMs()))
            host.kill("no answer from the filter within the job limit");

    // Each result goes to its place as soon as it has come, and its line is printed; in a
    // session, while the filter works on the next font.
    Placer placer(jobs, summary);
    if (!session || summary.showsProgress()) placer.place(host);

    std::string notSent;   // why the fonts after the last one sent were not imported
    std::size_t sent = pick ? 0 : std::min<std::size_t>(jobs.size(), 1);
    OwnBlock pathBlock;
    for (std::size_t i = 1; session && i < jobs.size(); ++i) {
        if (Interrupts() > 0) {
            notSent = "not imported: the session was interrupted";
            break;
        }
        if (!host.running() || host.filter() == 0) {
            notSent = "not imported: the filter had ended (" + host.endedHow() + ")";
            break;
        }
        prepare(i);
        summary.progress(i, jobs[i].font);
        if (!PutPath(pathBlock, jobs[i].font)) {
            std::fprintf(stderr, "wxr-host: cannot allocate the path block\n");
            notSent = "not imported: no path block";
            break;
        }
        if (nextNeedsBlock && nextBlock.h == 0) {
            std::fprintf(stderr, "wxr-host: cannot allocate the option block\n");
            notSent = "not imported: no option block";
            break;
        }
        GlobalHandle jobBlock = nextBlock.release();
        const std::size_t answersBefore = host.answers().size(), startedBefore = host.jobsStarted();
        bool timedOut = false;
        // While the filter works on this font: the results come so far go to their places
        // (not on a terminal, where the filter's status line is drawn meanwhile), and the
        // next font is looked at and its block made.
        auto answer = host.import(jobBlock, pathBlock.h, &timedOut, [&] {
            if (!summary.showsProgress()) placer.place(host);
            prepare(i + 1);
        });
        if (summary.showsProgress()) placer.place(host);
        const bool taken = host.jobsStarted() > startedBefore || host.answers().size() > answersBefore;
        if (answer || taken || timedOut) ++sent;
        if (!answer) {
            if (timedOut && host.answers().size() == answersBefore && host.running()) {
                host.kill("no answer from the filter within the job limit");
            } else if (!timedOut && !taken) {
                // The filter took no job: it was ending already (a Ctrl-C or a signal between
                // jobs, its display gone). It is left to end by itself, within the quit limit.
                notSent = Interrupts() > 0 ? "not imported: the session was interrupted"
                                           : "not imported: the filter was ending and took no further job";
            }
            if (jobBlock != 0 && GlobalBlockSize(jobBlock) >= 0) GlobalFreeShared(jobBlock);  // never taken
            break;
        }
    }

    // A result that cannot go to its place is removed and reported, and the others still go
    // on. Any result that came after the last job is placed while the filter ends, and any
    // that came later once it has ended.
    // A resident filter is told to end; a batch job or the file dialog ends by itself.
    if (host.running() && host.filter() != 0 && !(rq.command == "import" && rq.batch) && !pick) host.quit();
    placer.place(host);
    host.finish();
    host.cleanUp(host.answers().size() >= host.jobsStarted() && !host.answers().empty());
    // A filter that ended before taking its option block leaves it to its owner.
    if (firstBlock != 0 && GlobalBlockSize(firstBlock) >= 0) GlobalFreeShared(firstBlock);
    placer.place(host);

    // The fonts that got no answer: the one the filter was on when it ended, then those
    // never sent.
    std::size_t unanswered = 0;
    for (std::size_t i = placer.placed(); i < jobs.size() && !pick; ++i, ++unanswered) {
        std::string cause = i < sent || notSent.empty()
                                ? "no answer: the filter " + std::string(host.killed() ? "was killed" : "ended") +
                                      " (" + host.endedHow() + ")"
                                : notSent + " (" + host.endedHow() + ")";
        summary.failure(jobs[i].font, cause, nullptr);
    }
    if (session) summary.close();

    if (Interrupts() > 1) return kExitKilled;
    if (placer.moveFailed() > 0 || placer.failed() > 0 || placer.ufoFailed() > 0 || unanswered > 0 || !skipped.empty())
        return kExitNoResult;
    if (placer.whole() + placer.partial() == 0) return kExitNoResult;
    return placer.partial() > 0 ? kExitPartial : kExitResult;
}

}  // namespace wxr::host
