// Shared blocks: one file per block in the runtime directory, named after its handle.
#include "platform/global_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/leftovers.h"
#include "platform/runtime_dir.h"

namespace wxr {

namespace {

// Keeps each shared block as a regular file whose name carries the decimal handle and whose
// contents are the block's bytes. Allocation draws handles until an exclusive create succeeds, and
// puts the block on the held list until GlobalFreeShared takes it off. Reading, writing and asking
// for the size each open the file anew through OpenBlock, so no descriptor or mapping lives
// between calls. Handle 0 stands for no block throughout.
std::string BlockPath(const std::string& dir, GlobalHandle h) {
    return dir + "/block-" + std::to_string(h);
}

// Opens a block only when it is a regular file of this user: never waits on a FIFO or a
// device named like a block, never follows a link. *size (when given) is its size.
int OpenBlock(GlobalHandle h, int flags, long* size = nullptr) {
    if (h == 0) return -1;
    std::string dir = RuntimeDirectory();
    if (dir.empty()) return -1;
    int fd = ::open(BlockPath(dir, h).c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ProgramUser()) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    if (size != nullptr) *size = static_cast<long>(st.st_size);
    return fd;
}

bool WriteAll(int fd, const void* src, std::size_t n) {
    const char* p = static_cast<const char*>(src);
    std::size_t done = 0;
    while (done < n) {
        // The offset is given explicitly, so writing starts at byte 0 of the file. After a short
        // write of 4096 out of 10000 bytes, the next call writes the remaining 5904 at offset
        // 4096.
        ssize_t w = ::pwrite(fd, p + done, n - done, static_cast<off_t>(done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

GlobalHandle GlobalAllocShared(std::size_t size, bool zeroInit) {
    (void)zeroInit;  // a new file is always zero-filled
    return GlobalAllocSharedWith(size, nullptr, 0);
}

GlobalHandle GlobalAllocSharedWith(std::size_t size, const void* src, std::size_t n) {
    // More bytes than size would make the file grow past the size asked for.
    if (n > size) return 0;
    std::string dir = RuntimeDirectory();
    if (dir.empty()) return 0;
    for (int attempt = 0; attempt < 256; ++attempt) {
        GlobalHandle h = RandomHandle();
        std::string path = BlockPath(dir, h);
        // Written down before it exists: a program killed right after the creation still
        // has it on its list.
        NoteHeld(HeldKind::Block, std::to_string(h));
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Saved first, because ForgetHeld may make system calls that change errno.
            int e = errno;
            ForgetHeld(HeldKind::Block, std::to_string(h));
            // Only a handle already in use is worth another draw; any other error would most
            // likely meet the next one too. The loop gives up after 256 draws.
            if (e == EEXIST) continue;
            return 0;
        }
        // The file gets its full length before the data, so whatever src does not cover reads as
        // zero: size 16 with n 5 leaves 11 zero bytes.
        bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0 && (n == 0 || WriteAll(fd, src, n));
        ::close(fd);
        // A block that could not be filled is removed again, so a handle is returned only for a
        // complete one.
        if (!ok) {
            ::unlink(path.c_str());
            ForgetHeld(HeldKind::Block, std::to_string(h));
            return 0;
        }
        return h;
    }
    return 0;
}

long GlobalReadBlock(GlobalHandle h, void* dst, std::size_t n) {
    int fd = OpenBlock(h, O_RDONLY);
    if (fd < 0) return -1;
    char* p = static_cast<char*>(dst);
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd, p + done, n - done, static_cast<off_t>(done));
        if (r < 0 && errno == EINTR) continue;
        // 0 means the end of the block: asking for 100 bytes of a 40-byte block copies 40 and
        // returns 40.
        if (r <= 0) break;
        done += static_cast<std::size_t>(r);
    }
    ::close(fd);
    return static_cast<long>(done);
}

bool GlobalWriteBlock(GlobalHandle h, const void* src, std::size_t n) {
    long size = 0;
    int fd = OpenBlock(h, O_WRONLY, &size);
    if (fd < 0) return false;
    bool ok = size >= 0 && static_cast<std::size_t>(size) >= n && WriteAll(fd, src, n);
    ::close(fd);
    return ok;
}

long GlobalBlockSize(GlobalHandle h) {
    long size = -1;
    int fd = OpenBlock(h, O_RDONLY, &size);
    if (fd < 0) return -1;
    ::close(fd);
    return size;
}

void GlobalFreeShared(GlobalHandle h) {
    if (h == 0) return;
    std::string dir = RuntimeDirectory();
    // The file goes before its list entry, so a program killed between the two still has the block
    // on its list.
    if (!dir.empty()) ::unlink(BlockPath(dir, h).c_str());
    ForgetHeld(HeldKind::Block, std::to_string(h));
}

}  // namespace wxr
