// Running the built programs and system tools from tests.
#pragma once

#include <string>
#include <string_view>

namespace wxr::test {

// Runs a shell command; its exit status, or -1 when it did not exit normally.
int RunShell(const std::string& command);
// Whether a program of that name is on PATH.
bool HaveProgram(std::string_view name);
// A program of this build: build/wxr, build/wxr-host, build/wxr-dump, build/wxr-t1asm.
std::string ProgramPath(std::string_view name);
// The text quoted for the shell ('...').
std::string ShellQuote(std::string_view text);

}  // namespace wxr::test
