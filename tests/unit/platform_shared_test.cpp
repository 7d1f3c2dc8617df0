// The runtime directory, shared blocks and the files face.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "support/host_env.h"
#include "platform/files.h"
#include "platform/global_memory.h"
#include "platform/runtime_dir.h"

// The replacements the statically linked programs are given (platform/static_program.cpp).
extern "C" passwd* __wrap_getpwuid(uid_t uid);
// Declared by hand with C linkage, so the names link unmangled; StaticPrograms below calls both
// directly instead of going through the plain C names.
extern "C" void* __wrap_dlopen(const char* path, int flags);

namespace wxr {
namespace {

using hosttest::ListDir;
using hosttest::PrivateRuntime;
using hosttest::ScopedEnv;
using test::TempDir;

TEST(RuntimeDirectory, CreatedPrivateWhenAbsent) {
    PrivateRuntime rt;
    std::string err;
    // Nothing exists at the path yet, so this one call must both create the directory and return
    // its name.
    EXPECT_EQ(RuntimeDirectory(&err), rt.path()) << err;
    struct stat st;
    // lstat does not follow links, so a symbolic link to a directory would fail the S_ISDIR check
    // below.
    ASSERT_EQ(::lstat(rt.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(RuntimeDirectory, ChosenFromTheEnvironment) {
    TempDir d;
    ScopedEnv noOwn("WXR_RUNTIME_DIR", nullptr);
    ScopedEnv xdg("XDG_RUNTIME_DIR", d.path().c_str());
    EXPECT_EQ(RuntimeDirectory(), d.path() + "/wxr");
    // Both variables are set from here on, and the program's own one wins. It is used exactly as
    // given, while XDG_RUNTIME_DIR gets "/wxr" appended.
    ScopedEnv own("WXR_RUNTIME_DIR", d.file("mine").c_str());
    EXPECT_EQ(RuntimeDirectory(), d.file("mine"));
}

// The directory is checked when the program first uses it (once per process): each mode
// is met by a program that has not used that directory yet.
TEST(RuntimeDirectory, RefusedWhenOthersMayWrite) {
    // 0770 lets the group write, 0702 only others and 0777 both, so a check that tests just one of
    // the two write bits fails a round.
    for (mode_t mode : {0770, 0702, 0777}) {
        PrivateRuntime rt;
        ASSERT_EQ(::mkdir(rt.path().c_str(), 0700), 0);
        // mkdir filters its mode through the umask: with 022, 0770 would turn into 0750 and no
        // longer be writable by the group. chmod sets the bits exactly.
        ASSERT_EQ(::chmod(rt.path().c_str(), mode), 0);
        std::string err;
        EXPECT_EQ(RuntimeDirectory(&err), "") << std::oct << mode;
        EXPECT_NE(err.find("group or others may write"), std::string::npos) << err;
        EXPECT_EQ(GlobalAllocShared(16), 0);  // nothing is placed in a refused directory
        // A refusal is not kept: the directory made safe is taken at the next ask.
        ASSERT_EQ(::chmod(rt.path().c_str(), 0711), 0);  // others may pass but not write: fine
        EXPECT_EQ(RuntimeDirectory(), rt.path());
    }
}

TEST(RuntimeDirectory, RefusedWhenNotADirectoryOrAnotherUsers) {
    PrivateRuntime rt;
    std::ofstream(rt.path()) << "x";
    std::string err;
    EXPECT_EQ(RuntimeDirectory(&err), "");
    EXPECT_NE(err.find("not a directory"), std::string::npos) << err;
    // The skip comes after the plain-file half, so that half is still checked without root.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a directory to another user needs root";
    ::unlink(rt.path().c_str());
    // The mode is 0700 again, which leaves ownership as the only ground for refusal.
    ASSERT_EQ(::mkdir(rt.path().c_str(), 0700), 0);
    ASSERT_EQ(::chown(rt.path().c_str(), 65534, 65534), 0);
    EXPECT_EQ(RuntimeDirectory(&err), "");
    EXPECT_NE(err.find("owned by another user"), std::string::npos) << err;
}

TEST(GlobalMemory, BlocksAreZeroedPrivateFilesNamedByHandle) {
    PrivateRuntime rt;
    GlobalHandle h = GlobalAllocShared(256);
    ASSERT_NE(h, 0);
    std::string path = rt.path() + "/block-" + std::to_string(h);
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 256);
    EXPECT_EQ(GlobalBlockSize(h), 256);
    // The buffer is 44 bytes longer than the block and filled with 0xAA. Zeros in the first 256
    // bytes must therefore come from the read, and an untouched buf[256] shows that it stopped at
    // the block's end.
    unsigned char buf[300];
    std::fill(std::begin(buf), std::end(buf), 0xAA);
    EXPECT_EQ(GlobalReadBlock(h, buf, sizeof buf), 256);  // no more than the block holds
    EXPECT_TRUE(std::all_of(buf, buf + 256, [](unsigned char c) { return c == 0; }));
    EXPECT_EQ(buf[256], 0xAA);
    GlobalFreeShared(h);
    EXPECT_EQ(::lstat(path.c_str(), &st), -1);
    EXPECT_EQ(GlobalReadBlock(h, buf, 1), -1);
    EXPECT_EQ(GlobalBlockSize(h), -1);
}

TEST(GlobalMemory, WriteAndReadBack) {
    PrivateRuntime rt;
    GlobalHandle h = GlobalAllocShared(501);
    ASSERT_NE(h, 0);
    std::string data(501, '\0');
    // The values wrap at 256, so i = 37 gives 259, stored as 3, and i = 256 gives 0 again. The
    // zero bytes at the start and in the middle would expose code that treats the data as C
    // strings.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(GlobalWriteBlock(h, data.data(), data.size()));
    std::string back(501, 'x');
    EXPECT_EQ(GlobalReadBlock(h, back.data(), back.size()), 501);
    EXPECT_EQ(back, data);
    // A write one byte too long is refused whole, not cut to fit: the comparison from offset 2
    // below would find any 'y' that got in.
    EXPECT_FALSE(GlobalWriteBlock(h, std::string(502, 'y').data(), 502));  // never past the block
    EXPECT_EQ(GlobalBlockSize(h), 501);
    EXPECT_TRUE(GlobalWriteBlock(h, "ab", 2));  // a shorter write keeps the rest
    EXPECT_EQ(GlobalReadBlock(h, back.data(), back.size()), 501);
    EXPECT_EQ(back.substr(0, 2), "ab");
    EXPECT_EQ(back.substr(2), data.substr(2));
    GlobalFreeShared(h);
    EXPECT_FALSE(GlobalWriteBlock(h, "ab", 2));
    // Zero is what a failed allocation returns, so passing it on unchecked must fail just as a
    // freed handle does.
    EXPECT_FALSE(GlobalWriteBlock(0, "ab", 2));
    EXPECT_EQ(GlobalReadBlock(0, back.data(), 1), -1);
}

TEST(GlobalMemory, ABlockMadeWithItsTextHoldsItThenZeros) {
    PrivateRuntime rt;
    // The length 15 counts the 14 characters and their terminator. The other 241 bytes are zero
    // fill, which gives the 242 zeros expected below.
    GlobalHandle h = GlobalAllocSharedWith(256, "/tmp/ZEZabc123", 15);
    ASSERT_NE(h, 0);
    EXPECT_EQ(GlobalBlockSize(h), 256);
    std::string back(256, 'x');
    EXPECT_EQ(GlobalReadBlock(h, back.data(), back.size()), 256);
    EXPECT_EQ(back, std::string("/tmp/ZEZabc123") + std::string(242, '\0'));
    GlobalFreeShared(h);
    EXPECT_EQ(GlobalAllocSharedWith(8, "too long a text", 16), 0);  // never past the block
    // Empty means both that the free removed the first block and that the refused allocation left
    // no file behind.
    EXPECT_TRUE(ListDir(rt.path()).empty());
}

TEST(GlobalMemory, HandlesAreUniqueAndFreeingRemovesEverything) {
    PrivateRuntime rt;
    std::set<GlobalHandle> handles;
    for (int i = 0; i < 300; ++i) {
        GlobalHandle h = GlobalAllocShared(8);
        ASSERT_NE(h, 0);
        // insert reports false for a duplicate. All 300 blocks are still held here, so no handle
        // may be given out twice.
        EXPECT_TRUE(handles.insert(h).second);
    }
    EXPECT_EQ(ListDir(rt.path()).size(), 300u);
    for (GlobalHandle h : handles) GlobalFreeShared(h);
    EXPECT_TRUE(ListDir(rt.path()).empty());
}

TEST(Files, ReadFileLinesSplitsAsGetlineDoes) {
    TempDir d;
    // A final newline starts no extra line, "\r" stays on its line, and zero bytes pass through.
    // The "x\0y" strings need explicit lengths, since a plain literal would end at the zero.
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"\n", {""}},
        {"a\n\nb", {"a", "", "b"}},
        {"[Pref]\r\nkey=v\r\n", {"[Pref]\r", "key=v\r"}},
        {std::string("x\0y\nz", 5), {std::string("x\0y", 3), "z"}},
        {std::string(10000, 'k') + "\nend", {std::string(10000, 'k'), "end"}},
    };
    for (const Case& c : cases) {
        std::string path = d.file("f.ini");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is read. Each round truncates the same file.
        std::ofstream(path, std::ios::binary) << c.text;
        bool exists = false;
        EXPECT_EQ(ReadFileLines(path, &exists), c.lines) << c.text.substr(0, 20);
        EXPECT_TRUE(exists);
    }
    // Starts as the opposite of the expected answer, so a flag left unset is noticed. An empty
    // file and an absent one both give no lines; only the flag tells them apart.
    bool exists = true;
    EXPECT_EQ(ReadFileLines(d.file("absent.ini"), &exists), std::vector<std::string>{});
    EXPECT_FALSE(exists);
}

TEST(StaticPrograms, TheirOwnPasswordLookupAgreesWithTheCLibrary) {
    passwd* theirs = ::getpwuid(::geteuid());
    ASSERT_NE(theirs, nullptr);
    // Copied out now because getpwuid may return static storage that a later lookup overwrites.
    const std::string name = theirs->pw_name, dir = theirs->pw_dir, shell = theirs->pw_shell;
    const gid_t gid = theirs->pw_gid;
    passwd* own = __wrap_getpwuid(::geteuid());
    ASSERT_NE(own, nullptr) << "the user is in /etc/passwd";
    EXPECT_EQ(std::string(own->pw_name), name);
    EXPECT_EQ(std::string(own->pw_dir), dir);
    EXPECT_EQ(std::string(own->pw_shell), shell);
    EXPECT_EQ(own->pw_gid, gid);
    EXPECT_EQ(own->pw_uid, ::geteuid());
    EXPECT_EQ(__wrap_getpwuid(static_cast<uid_t>(-2)), nullptr);  // no such user
    EXPECT_EQ(__wrap_dlopen("libm.so.6", RTLD_NOW), nullptr);      // never loads a module
}

TEST(Files, FindFileNoCase) {
    TempDir d;
    std::ofstream(d.file("a.afm")) << "x";
    std::ofstream(d.file("B.Pfm")) << "x";
    std::ofstream(d.file("c.inf")) << "x";
    std::ofstream(d.file("C.INF")) << "x";
    // The answer carries the name as it is on disk, so asking for b.pfm gives B.Pfm; no match
    // gives an empty string.
    struct Case {
        std::string ask, want;
    } cases[] = {
        {d.file("A.AFM"), d.file("a.afm")},
        {d.file("a.afm"), d.file("a.afm")},
        {d.file("b.pfm"), d.file("B.Pfm")},
        {d.file("C.INF"), d.file("C.INF")},  // the exact name first
        {d.file("c.inf"), d.file("c.inf")},
        {d.file("a.afmx"), ""},
        {d.file("nodir/a.afm"), ""},
        {d.path() + "/", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FindFileNoCase(c.ask), c.want) << c.ask;
    // The current directory belongs to the whole process, so it is put back before the temporary
    // directory goes away.
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(d.path());
    EXPECT_EQ(FindFileNoCase("A.AFM"), "a.afm");  // a bare name is looked up in the current directory
    std::filesystem::current_path(cwd);
}

TEST(Files, SizesAndDirectories) {
    TempDir d;
    std::ofstream(d.file("f")) << "12345";
    EXPECT_EQ(FileSize(d.file("f")), 5);
    // Absent files give -1, which keeps them distinct from empty ones of size 0.
    EXPECT_EQ(FileSize(d.file("none")), -1);
    EXPECT_EQ(FileSize(""), -1);
    EXPECT_TRUE(PathExists(d.file("f")));
    EXPECT_FALSE(PathExists(d.file("F")));
    EXPECT_EQ(DirectoryOf("/a/b/c.pfb"), "/a/b");
    EXPECT_EQ(DirectoryOf("/c.pfb"), "/");
    EXPECT_EQ(DirectoryOf("c.pfb"), ".");
    EXPECT_FALSE(ProgramDirectory().empty());
}

TEST(Files, UniqueTempFiles) {
    TempDir d;
    ScopedEnv tmp("TMPDIR", d.path().c_str());
    std::set<std::string> made;
    for (int i = 0; i < 20; ++i) {
        std::string p = CreateUniqueTempFile("ZEZ");
        ASSERT_FALSE(p.empty());
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        EXPECT_EQ(p.rfind(d.path() + "/ZEZ", 0), 0u) << p;
        EXPECT_LE(p.size(), 79u);
        struct stat st;
        ASSERT_EQ(::lstat(p.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
        // The files stay until the loop ends, so each name must differ from those already there.
        EXPECT_TRUE(made.insert(p).second);
    }
    for (const auto& p : made) ::unlink(p.c_str());
}

// A file kept open is the file at the path, open for writing, and closed on exec.
TEST(Files, UniqueTempFileKeptOpen) {
    TempDir d;
    ScopedEnv tmp("TMPDIR", d.path().c_str());
    int fd = -1;
    std::string p = CreateUniqueTempFile("ZEZ", &fd);
    ASSERT_FALSE(p.empty());
    ASSERT_GE(fd, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    struct stat byFd, byPath;
    ASSERT_EQ(::fstat(fd, &byFd), 0);
    ASSERT_EQ(::lstat(p.c_str(), &byPath), 0);
    // The same inode through descriptor and path shows that both name one file.
    EXPECT_EQ(byFd.st_ino, byPath.st_ino);
    EXPECT_EQ(byPath.st_mode & 0777, 0600u);
    EXPECT_EQ(::write(fd, "ZEZ", 3), 3);
    ::close(fd);
    std::ifstream in(p);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "ZEZ");
    ::unlink(p.c_str());
}

TEST(Files, TempFileFallsBackToTmp) {
    TempDir d;
    // With its slash and "/ZEZ", the 70-character name takes 75 characters before the temporary
    // directory's own path is counted, which pushes the result past 79.
    std::string deep = d.path() + "/" + std::string(70, 'd');
    std::filesystem::create_directories(deep);
    // The first directory exists but is too long, the second is short but missing; either must
    // lead to /tmp, not to an empty result.
    for (const std::string& dir : {deep, d.file("missing")}) {
        ScopedEnv tmp("TMPDIR", dir.c_str());
        std::string p = CreateUniqueTempFile("ZEZ");
        ASSERT_FALSE(p.empty()) << dir;
        EXPECT_EQ(p.rfind("/tmp/ZEZ", 0), 0u) << p;
        EXPECT_LE(p.size(), 79u);
        ::unlink(p.c_str());
    }
}

}  // namespace
}  // namespace wxr
