/*
 * Runs one import job in a scratch directory and gathers what it left: result, error code,
 * messages, the loaded exchange file and stray temporary files. The job is given pointers to
 * members of the ImportRun, which is therefore on the heap and stays at one address when the
 * unique_ptr is returned.
 */
#include "support/import_runner.h"

#include "support/scoped_env.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>

#include "app/import_driver.h"

namespace wxr::test {

ImportRun::~ImportRun() {
    // The exchange file lives only as long as the run, so a test that reads it by path has to keep
    // the run.
    if (!exchangePath.empty()) ::unlink(exchangePath.c_str());
}

std::unique_ptr<ImportRun> RunImport(const std::string& fontPath,
                                     const std::function<void(ImportOptions&)>& setOptions,
                                     const std::string& profileText,
                                     const std::function<void(ImportJob&)>& prepare,
                                     const BuilderWrap& wrap) {
    auto run = std::make_unique<ImportRun>();
    std::string profilePath = run->dir.file("gxw.ini");
    WriteFile(profilePath, profileText);
    run->profile = std::make_unique<Profile>(profilePath);
    run->options = ImportOptions::Defaults();
    if (setOptions) setOptions(run->options);
    ImportJob& job = run->job;
    job.setup.options = &run->options;
    job.setup.header = &run->header;
    job.setup.profile = run->profile.get();
    job.setup.progress = &run->progress;
    job.setup.messages = &run->messages;
    // prepare comes after the setup is filled in, so it can replace any of these pointers.
    if (prepare) prepare(job);
    // The driver clears ErrorText before it returns: the message screen sees the text first.
    auto keepText = [&job, r = run.get()] {
        // A later call that finds the text cleared leaves the saved one alone.
        if (!job.status.ErrorText.empty()) r->errorText = job.status.ErrorText;
    };
    run->progress.onClose = keepText;
    run->messages.onShow = keepText;

    {
        // The variable is changed just for the import, so that temporary files land where the scan
        // below looks for them.
        ScopedEnv tmp("TMPDIR", run->dir.path().c_str());
        run->result = RunImportJob(job, fontPath, wrap);
    }

    run->errorCode = job.status.ErrorCode;
    if (!run->messages.messages.empty()) run->message = run->messages.messages.back();
    run->exchangePath = job.outcome.resultPath();
    if (!run->exchangePath.empty())
        run->fileComplete = dump::LoadExchangeFile(run->exchangePath, run->file, run->fileError);

    if (DIR* d = ::opendir(run->dir.path().c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            std::string full = run->dir.file(name);
            // The result file is exempt by its full path; any other name starting with ZEZ was
            // left behind.
            if (name.rfind("ZEZ", 0) == 0 && full != run->exchangePath) run->leftovers.push_back(name);
        }
        ::closedir(d);
    }
    return run;
}

std::string ImportRun::why() const {
    std::string s = "result " + std::to_string(result) + ", error code " + std::to_string(errorCode);
    if (!errorText.empty()) s += ", error text \"" + errorText + "\"";
    if (!message.empty()) s += ", message \"" + message + "\"";
    if (!exchangePath.empty() && !fileComplete) s += ", exchange file unreadable: " + fileError;
    return s;
}

}  // namespace wxr::test
