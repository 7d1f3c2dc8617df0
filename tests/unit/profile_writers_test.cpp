// gxw.ini shared by several programs: writers in other processes lose nothing, one Save is
// one rewrite, a symbolic link is written through to its target, a read-only or oversized
// file is left as it is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "model/import_options.h"
#include "platform/profile.h"
#include "support/host_env.h"
#include "support/temp_dir.h"
#include "ui/import_options_model.h"

namespace wxr {
namespace {

using test::TempDir;

TEST(ProfileWriters, ConcurrentWritersOfDifferentKeysLoseNothing) {
    // Each round: five processes start together; four write their own key ten times
    // (the value of the last write must stay), one writes three keys in one rewrite.
    constexpr int kWriters = 4, kWrites = 10, kRounds = 10;
    TempDir d;
    const std::string path = d.file("gxw.ini");
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(test::WriteFile(path, "[Type1Import]\ndirectory=/fonts/*.pfb\n"));
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> children;
        for (int w = 0; w <= kWriters; ++w) {
            pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(go[1]);
                char c;
                (void)!::read(go[0], &c, 1);   // all start at the end of the pipe
                Profile p(path);
                bool ok = true;
                if (w < kWriters) {
                    for (int i = 1; i <= kWrites; ++i)
                        ok = p.WriteString("Type1Import", "Key" + std::to_string(w), std::to_string(round * 100 + i)) && ok;
                } else {
                    ok = p.WriteStrings("Type1Import", {{"BatchA", "a" + std::to_string(round)},
                                                        {"BatchB", "b" + std::to_string(round)},
                                                        {"BatchC", "c" + std::to_string(round)}});
                }
                ::_exit(ok ? 0 : 1);
            }
            children.push_back(pid);
        }
        ::close(go[0]);
        ::close(go[1]);
        for (pid_t pid : children) {
            int st = 0;
            ASSERT_EQ(::waitpid(pid, &st, 0), pid);
            EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "round " << round;
        }
        Profile p(path);
        for (int w = 0; w < kWriters; ++w)
            EXPECT_EQ(p.ReadString("Type1Import", "Key" + std::to_string(w), "lost"), std::to_string(round * 100 + kWrites))
                << "round " << round << ":\n" << test::ReadFile(path);
        EXPECT_EQ(p.ReadString("Type1Import", "BatchB", "lost"), "b" + std::to_string(round)) << "round " << round;
        EXPECT_EQ(p.ReadString("Type1Import", "directory", "lost"), "/fonts/*.pfb") << "round " << round;
        // Neither a temporary file nor anything else is left beside it.
        EXPECT_EQ(hosttest::ListDir(d.path()), std::vector<std::string>{"gxw.ini"}) << "round " << round;
    }
}

// The renames that put a new gxw.ini in place while f runs.
template <class F>
int RewritesOf(const std::string& dir, F f) {
    int in = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (in < 0) return -1;
    // The moves from the temporary names are watched too: without them the kernel would
    // merge the moves to the same name into one event.
    ::inotify_add_watch(in, dir.c_str(), IN_MOVED_TO | IN_MOVED_FROM);
    f();
    int count = 0;
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = ::read(in, buf, sizeof buf)) > 0;)
        for (char* p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            if ((reinterpret_cast<inotify_event*>(p)->mask & IN_MOVED_TO) &&
                std::string(reinterpret_cast<inotify_event*>(p)->name) == "gxw.ini")
                ++count;
    ::close(in);
    return count;
}

TEST(ProfileWriters, OneSaveOfTheImportOptionsIsOneRewrite) {
    TempDir d;
    const std::string path = d.file("gxw.ini");
    ASSERT_TRUE(test::WriteFile(path, "[Type1Import]\n"));
    Profile profile(path);
    ImportOptions o = ImportOptions::Defaults();
    o.setList(opt::AfmPath, "/afm");
    OptionControls c = ControlsFromOptions(o);
    EXPECT_EQ(RewritesOf(d.path(), [&] { EXPECT_TRUE(SaveOptionsToProfile(o, c, profile)); }), 1);
    o.setHintMode(HintMode::Ignore);
    o.setKerning(KerningSource::None);
    o.set(opt::PasteSubrs, true);
    o.set(opt::PasteComposites, false);
    o.set(opt::Connections, false);
    o.set(opt::SkipEmptyChars, true);
    c = ControlsFromOptions(o);
    EXPECT_EQ(RewritesOf(d.path(), [&] { EXPECT_TRUE(SaveOptionsToProfile(o, c, profile)); }), 1);
    EXPECT_EQ(test::ReadFile(path), "[Type1Import]\nHintReplace=Ignore\nKerning=None\nPasteSubrs=yes\nPasteComposites=no\n"
                                    "Connections=no\nSkipEmptyChars=yes\nAFMPath=/afm\nINFPath=\nPFMPath=\n");
    // The same values again change nothing: no rewrite at all.
    EXPECT_EQ(RewritesOf(d.path(), [&] { EXPECT_TRUE(SaveOptionsToProfile(o, c, profile)); }), 0);
}

TEST(ProfileWriters, ALinkIsWrittenThroughToItsTarget) {
    // gxw.ini -> conf/link.ini -> real.ini (relative links, the last in another folder).
    TempDir d;
    ASSERT_EQ(::mkdir(d.file("conf").c_str(), 0700), 0);
    ASSERT_TRUE(test::WriteFile(d.file("conf/real.ini"), "[Pref]\nUserLevel=no\n"));
    ASSERT_EQ(::symlink("real.ini", d.file("conf/link.ini").c_str()), 0);
    ASSERT_EQ(::symlink("conf/link.ini", d.file("gxw.ini").c_str()), 0);
    Profile p(d.file("gxw.ini"));
    ASSERT_TRUE(p.WriteString("Type1Import", "Kerning", "PFM")) << p.lastError();
    ASSERT_TRUE(p.WriteStrings("Type1Import", {{"PasteSubrs", "yes"}, {"HintReplace", "Drop"}})) << p.lastError();
    struct stat st {};
    ASSERT_EQ(::lstat(d.file("gxw.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    ASSERT_EQ(::lstat(d.file("conf/link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(test::ReadFile(d.file("conf/real.ini")),
              "[Pref]\nUserLevel=no\n[Type1Import]\nKerning=PFM\nPasteSubrs=yes\nHintReplace=Drop\n");
    EXPECT_EQ(hosttest::ListDir(d.file("conf")), (std::vector<std::string>{"link.ini", "real.ini"}));
}

TEST(ProfileWriters, AReadOnlyOrOversizedProfileIsLeftAsItIs) {
    TempDir d;
    // Read-only: nothing is written, the reason is told.
    const std::string ro = d.file("ro/gxw.ini");
    ASSERT_EQ(d.write("ro/gxw.ini", "[Type1Import]\nKerning=AFM\n"), ro);
    ASSERT_EQ(::chmod(ro.c_str(), 0444), 0);
    struct stat before {}, after {};
    ASSERT_EQ(::stat(ro.c_str(), &before), 0);
    Profile p(ro);
    EXPECT_FALSE(p.WriteString("Type1Import", "Kerning", "None"));
    EXPECT_NE(p.lastError().find("read-only"), std::string::npos) << p.lastError();
    EXPECT_FALSE(p.WriteStrings("Type1Import", {{"New", "1"}}));
    ASSERT_EQ(::stat(ro.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file is not replaced";
    EXPECT_EQ(test::ReadFile(ro), "[Type1Import]\nKerning=AFM\n");
    EXPECT_EQ(hosttest::ListDir(d.file("ro")), std::vector<std::string>{"gxw.ini"});
    EXPECT_EQ(p.ReadString("Type1Import", "Kerning", ""), "AFM") << "it is still read";

    // 200 MB (sparse): read as empty, never rewritten, costing no memory.
    const std::string big = d.file("big/gxw.ini");
    ASSERT_EQ(d.write("big/gxw.ini", "[Type1Import]\nKerning=PFM\n"), big);
    ASSERT_EQ(::truncate(big.c_str(), 200 << 20), 0);
    Profile b(big);
    EXPECT_EQ(b.ReadString("Type1Import", "Kerning", "default"), "default");
    EXPECT_FALSE(b.WriteString("Type1Import", "Kerning", "None"));
    EXPECT_NE(b.lastError().find("larger than 1 MiB"), std::string::npos) << b.lastError();
    ASSERT_EQ(::stat(big.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, 200 << 20);
    EXPECT_LT(after.st_blocks, 64) << "still sparse: nothing was written into it";
    // At the bound it is still read.
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kMaxProfileBytes)), 0);
    EXPECT_EQ(b.ReadString("Type1Import", "Kerning", "default"), "PFM");
}

}  // namespace
}  // namespace wxr
