// Helpers of the driver's job tests: a job wired to recording screens, in a
// temporary directory that is also the job's TMPDIR.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/font_header.h"
#include "model/import_options.h"
#include "model/job.h"
#include "platform/profile.h"
#include "ui/progress.h"

namespace wxr::testjob {

struct RecordingScreen : ProgressScreen {
    ImportJob* job = nullptr;
    std::vector<std::pair<ProgressControl, std::string>> texts;
    int opens = 0, closes = 0, pumps = 0;
    int cancelAtPump = 0;                 // the pump that reports Cancel; 0: never
    std::string cancelOnStage;            // a Cancel click handled while this stage is shown
    // A stage that fails with failCode (no text) when failOn shows failText.
    ProgressControl failOn = ProgressControl::StageLine;
    std::string failText;
    std::int16_t failCode = 0;
    std::function<void()> onOpen;

    void open() override {
        ++opens;
        if (onOpen) onOpen();
    }
    void close() override { ++closes; }
    void setText(ProgressControl c, std::string_view t) override {
        texts.emplace_back(c, std::string(t));
        if (c == ProgressControl::StageLine && !cancelOnStage.empty() && t == cancelOnStage && job)
            job->status.ErrorCode = err::Cancelled;
        if (c == failOn && !failText.empty() && t == failText && job) {
            job->status.ErrorCode = failCode;
            failText.clear();
        }
    }
    bool pumpCancel() override { return ++pumps == cancelAtPump; }

    bool shown(ProgressControl c, std::string_view t) const {
        for (auto& [k, v] : texts) if (k == c && v == t) return true;
        return false;
    }
    std::string last(ProgressControl c) const {
        std::string v = "<never set>";
        for (auto& [k, s] : texts) if (k == c) v = s;
        return v;
    }
};

struct RecordingMessages : MessageScreen {
    std::vector<std::string> shown;
    void showMessage(std::string_view t) override { shown.emplace_back(t); }
};

class JobHarness {
public:
    JobHarness() {
        char tmpl[] = "/tmp/wxr-job-XXXXXX";
        if (::mkdtemp(tmpl) == nullptr) std::abort();
        root = tmpl;
        tmp = root + "/tmp";
        mkdirs(tmp);
        const char* old = std::getenv("TMPDIR");
        hadTmp_ = old != nullptr;
        if (old) oldTmp_ = old;
        ::setenv("TMPDIR", tmp.c_str(), 1);
        profilePath = root + "/gxw.ini";
        writeFile(profilePath, "");
        profile = std::make_unique<Profile>(profilePath);
        options = ImportOptions::Defaults();
        job.setup.options = &options;
        job.setup.header = &header;
        job.setup.profile = profile.get();
        job.setup.progress = &screen;
        job.setup.messages = &messages;
        screen.job = &job;
    }
    ~JobHarness() {
        if (hadTmp_) ::setenv("TMPDIR", oldTmp_.c_str(), 1); else ::unsetenv("TMPDIR");
        std::string cmd = "rm -rf '" + root + "'";
        if (std::system(cmd.c_str()) != 0) {}
    }
    static void mkdirs(const std::string& dir) {
        std::string cmd = "mkdir -p '" + dir + "'";
        if (std::system(cmd.c_str()) != 0) std::abort();
    }
    static void writeFile(const std::string& path, const std::string& content) {
        mkdirs(path.substr(0, path.rfind('/')));
        std::ofstream(path, std::ios::binary) << content;
    }
    std::string make(const std::string& rel, const std::string& content) {
        std::string p = root + "/" + rel;
        writeFile(p, content);
        return p;
    }
    // Exchange files left in the job's temporary directory.
    std::vector<std::string> zezFiles() const {
        std::vector<std::string> out;
        if (DIR* d = ::opendir(tmp.c_str())) {
            while (dirent* e = ::readdir(d))
                if (std::string_view(e->d_name).substr(0, 3) == "ZEZ") out.emplace_back(e->d_name);
            ::closedir(d);
        }
        return out;
    }

    std::string root, tmp, profilePath;
    std::unique_ptr<Profile> profile;
    ImportOptions options;
    FontHeader header;
    RecordingScreen screen;
    RecordingMessages messages;
    ImportJob job;

private:
    bool hadTmp_ = false;
    std::string oldTmp_;
};

// Lowers a resource limit of this process until the guard ends (declare it after the
// harness, so that the limit is back before the harness cleans up).
class LimitGuard {
public:
    LimitGuard(int resource, rlim_t value) : resource_(resource) {
        ok_ = ::getrlimit(resource, &saved_) == 0;
        rlimit lim{value, saved_.rlim_max};
        ok_ = ok_ && ::setrlimit(resource, &lim) == 0;
    }
    ~LimitGuard() { ::setrlimit(resource_, &saved_); }
    bool ok() const { return ok_; }

private:
    int resource_;
    rlimit saved_{};
    bool ok_ = false;
};

// Runs body in a child process (which may lower its own limits); the child's exit
// status is the number of the first failed check, 0 when all held.
inline int InChild(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 100 + WTERMSIG(st);
}

}  // namespace wxr::testjob
