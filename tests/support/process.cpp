/*
 * Commands go through the system shell, so a program name is quoted first and the wait status
 * comes back as a plain exit status.
 */
#include "support/process.h"

#include <sys/wait.h>

#include <cstdlib>

namespace wxr::test {

int RunShell(const std::string& command) {
    int rc = std::system(command.c_str());
    return rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

bool HaveProgram(std::string_view name) {
    return RunShell("command -v " + ShellQuote(name) + " >/dev/null 2>&1") == 0;
}

std::string ProgramPath(std::string_view name) { return std::string(WXR_BINARY_DIR) + "/" + std::string(name); }

std::string ShellQuote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        // Closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

}  // namespace wxr::test
