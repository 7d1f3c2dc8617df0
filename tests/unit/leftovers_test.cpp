// The held list a program writes as it goes, read back by the program that cleans up after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/host_env.h"
#include "platform/leftovers.h"

namespace wxr {
namespace {

using hosttest::ScopedEnv;
using test::TempDir;

TEST(HeldList, LeftoversAreWhatIsStillHeld) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string rt = dir.file("rt");
    ScopedEnv env("WXR_RUNTIME_DIR", rt.c_str());
    const std::string kept = dir.file("kept"), given = dir.file("given"), twice = dir.file("twice");
    for (const auto& f : {kept, given, twice}) std::ofstream(f) << "x";

    KeepHeldList();
    struct Stop {
        ~Stop() { StopHeldList(); }  // later tests of this program keep no list
    } stop;
    NoteHeld(HeldKind::File, kept);
    NoteHeld(HeldKind::File, given);
    NoteHeld(HeldKind::File, twice);
    NoteHeld(HeldKind::File, twice);
    ForgetHeld(HeldKind::File, given);
    ForgetHeld(HeldKind::File, twice);   // taken twice, given back once: still held
    const std::string list = rt + "/held-" + std::to_string(::getpid());
    ASSERT_TRUE(std::filesystem::exists(list));

    EXPECT_EQ(RemoveLeftoversOf(::getpid(), [](const std::string&) { return true; }), 2);
    EXPECT_FALSE(std::filesystem::exists(kept));
    EXPECT_FALSE(std::filesystem::exists(twice));
    EXPECT_TRUE(std::filesystem::exists(given));
    EXPECT_FALSE(std::filesystem::exists(list));

    // Giving everything back leaves no list behind.
    NoteHeld(HeldKind::Window, "77");
    ASSERT_TRUE(std::filesystem::exists(list));
    for (const auto& f : {kept, twice, twice}) ForgetHeld(HeldKind::File, f);
    ForgetHeld(HeldKind::Window, "77");
    EXPECT_FALSE(std::filesystem::exists(list));
}

}  // namespace
}  // namespace wxr
