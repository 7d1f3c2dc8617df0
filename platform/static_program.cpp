// For the programs linked statically (wxr, wxr-host): they have no dynamic loader, so the
// two C library functions that would need one at run time are replaced for them (the
// link renames their calls to these). dlopen fails: such a program never loads the
// screen module. getpwuid reads the password file itself instead of the name service
// modules the C library would load. Programs linked dynamically use the C library's own.
#include <pwd.h>
#include <sys/types.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>

#include "platform/files.h"

extern "C" void* __wrap_dlopen(const char*, int) {
    errno = ENOSYS;
    return nullptr;
}

extern "C" passwd* __wrap_getpwuid(uid_t uid) {
    static passwd entry;
    static std::string line;
    for (std::string& l : wxr::ReadFileLines("/etc/passwd")) {
        // name:password:uid:gid:gecos:home:shell
        std::string_view fields[7];
        std::size_t n = 0, at = 0;
        for (; n < 7; ++n) {
            std::size_t colon = l.find(':', at);
            fields[n] = std::string_view(l).substr(at, colon == std::string::npos ? std::string::npos : colon - at);
            if (colon == std::string::npos) break;
            at = colon + 1;
        }
        if (n < 6) continue;  // not the seven fields of an entry
        auto number = [&](std::size_t i, unsigned long& value) {
            auto [end, ec] = std::from_chars(fields[i].data(), fields[i].data() + fields[i].size(), value);
            return ec == std::errc() && end == fields[i].data() + fields[i].size();
        };
        unsigned long value = 0, gid = 0;
        if (!number(2, value) || value != uid || !number(3, gid)) continue;
        line = l;
        for (char& c : line)
            if (c == ':') c = '\0';
        // The fields, now zero-terminated, in the kept copy of the line.
        auto field = [&](std::size_t i) { return line.data() + (fields[i].data() - l.data()); };
        entry = passwd{};
        entry.pw_name = field(0);
        entry.pw_passwd = field(1);
        entry.pw_uid = uid;
        entry.pw_gid = static_cast<gid_t>(gid);
        entry.pw_gecos = field(4);
        entry.pw_dir = field(5);
        entry.pw_shell = field(6);
        return &entry;
    }
    return nullptr;
}
