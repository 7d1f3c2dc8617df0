// Helpers of the driver's job tests: a job wired to recording screens, in a
// temporary directory that is also the job's TMPDIR.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/font_header.h"
#include "model/import_options.h"
#include "pipeline/import_job.h"
#include "platform/profile.h"
#include "support/child_process.h"
#include "support/host_env.h"
#include "support/temp_dir.h"
#include "support/recording_screens.h"
#include "ui/progress.h"

namespace wxr::testjob {

// The recording screen, which can also fail the job or press Cancel at a given text.
struct RecordingScreen : test::RecordingProgress {
    ImportJob* job = nullptr;
    std::string cancelOnStage;            // a Cancel click handled while this stage is shown
    // A stage that fails with failCode (no text) when failOn shows failText.
    ProgressControl failOn = ProgressControl::StageLine;
    std::string failText;
    std::int16_t failCode = 0;

    void setText(ProgressControl c, std::string_view t) override {
        RecordingProgress::setText(c, t);
        if (c == ProgressControl::StageLine && !cancelOnStage.empty() && t == cancelOnStage && job)
            job->status.ErrorCode = err::Cancelled;
        if (c == failOn && !failText.empty() && t == failText && job) {
            job->status.ErrorCode = failCode;
            failText.clear();
        }
    }
};

using test::RecordingMessages;

class JobHarness {
public:
    JobHarness() {
        if (root.empty()) std::abort();
        std::filesystem::create_directories(tmp);
        test::WriteFile(profilePath, "");
        profile = std::make_unique<Profile>(profilePath);
        options = ImportOptions::Defaults();
        job.setup.options = &options;
        job.setup.header = &header;
        job.setup.profile = profile.get();
        job.setup.progress = &screen;
        job.setup.messages = &messages;
        screen.job = &job;
    }
    // Writes root/rel (with its directories) and returns its path.
    std::string make(const std::string& rel, const std::string& content) { return dir.write(rel, content); }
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

    test::TempDir dir;    // first, so that it is removed last, after TMPDIR is back
    std::string root = dir.path(), tmp = root + "/tmp", profilePath = root + "/gxw.ini";
    hosttest::ScopedEnv tmpEnv{"TMPDIR", tmp.c_str()};   // the job's TMPDIR while the harness lives
    std::unique_ptr<Profile> profile;
    ImportOptions options;
    FontHeader header;
    RecordingScreen screen;
    RecordingMessages messages;
    ImportJob job;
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

using test::InChild;

}  // namespace wxr::testjob
