/*
 * Runs Profile against real ini files in a temporary directory: a test writes raw text, reads or
 * changes it through the class, and compares the value or the bytes on disk. Reading cases fix how
 * sections, keys, defaults and length limits are matched; writing cases fix which line is
 * replaced, where a new one goes and that the old file survives for readers that have it open.
 * Each test has its own directory, so the only process-wide state is the environment, which the
 * path test overrides within scopes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/host_env.h"
#include "platform/profile.h"

namespace wxr {
namespace {

using hosttest::ScopedEnv;
using test::TempDir;

std::string Slurp(const std::string& path) { return test::ReadFile(path); }

// The stream is a temporary, so it is flushed and closed when the statement ends and the next open
// sees the whole text. Binary mode keeps the line ends as given.
void Spill(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The section under test occurs twice in different case with another section between, and Kerning
// occurs three times with different values, so a wrong choice of section or duplicate changes the
// answer. The first Kerning line also has blanks around its parts and a carriage return.
const char* const kIni =
    "; a comment line\n"
    "[Pref]\n"
    "UserLevel=yes\n"
    "[type1import]\n"
    "  Kerning = AFM  \r\n"
    "kerning=none\n"
    "PasteSubrs=On\n"
    "Long=abcdefghij\n"
    "Cyr=абвгд\n"
    "Empty=\n"
    "no equals sign here\n"
    "[Other]\n"
    "HintReplace=drop\n"
    "[TYPE1IMPORT]\n"
    "HintReplace=paste\n"
    "Kerning=pfm\n";

TEST(Profile, ReadStringFollowsThePrivateProfileRules) {
    TempDir d;
    Spill(d.file("gxw.ini"), kIni);
    Profile p(d.file("gxw.ini"));
    struct Case {
        const char* section;
        const char* key;
        const char* dflt;
        std::size_t max;
        const char* want;
    } cases[] = {
        {"Type1Import", "Kerning", "PFM", 255, "AFM"},      // names without regard to case; blanks trimmed; first wins
        {"TYPE1IMPORT", "KERNING", "PFM", 255, "AFM"},
        {"pref", "userlevel", "no", 255, "yes"},
        {"Type1Import", "HintReplace", "Read", 255, "paste"},  // not the one of [Other]; found in the later section
        {"Other", "Kerning", "PFM", 255, "PFM"},               // absent from this section: default
        {"Type1Import", "Missing", "dflt", 255, "dflt"},
        {"Nowhere", "Kerning", "x", 255, "x"},
        {"Type1Import", "Long", "", 4, "abcd"},                // cut at max characters
        {"Type1Import", "Cyr", "", 3, "абв"},                  // characters, not bytes
        {"Type1Import", "Missing", "*.pfb-long", 5, "*.pfb"},  // the default is cut too
        {"Type1Import", "Empty", "dflt", 255, ""},             // present but empty is not absent
        {"Type1Import", "no equals sign here", "d", 255, "d"},
    };
    // For Cyr, a limit of 3 gives three letters, which are six bytes in UTF-8; a cut at three
    // bytes would split the second letter.
    for (const auto& c : cases)
        EXPECT_EQ(p.ReadString(c.section, c.key, c.dflt, c.max), c.want) << c.section << "/" << c.key;
}

TEST(Profile, AbsentFileGivesDefaults) {
    TempDir d;
    Profile p(d.file("none.ini"));
    EXPECT_EQ(p.ReadString("Type1Import", "directory", "*.pfb", 79), "*.pfb");
    // Both defaults are asked for, since a fixed answer would pass one of the two checks.
    EXPECT_TRUE(p.ReadBool("Type1Import", "Connections", true));
    EXPECT_FALSE(p.ReadBool("Type1Import", "Connections", false));
    EXPECT_EQ(Profile("").ReadString("A", "b", "c"), "c");
}

// Case is ignored, and 1 and true count as no. The text is judged from its very first character: a
// leading blank makes " yes" a no, so trimming has to happen before this call.
TEST(Profile, YesNoRule) {
    struct Case {
        const char* text;
        bool yes;
    } cases[] = {{"yes", true},   {"Yes", true},     {"Y", true},      {"y", true},       {"on", true},
                 {"ON", true},    {"oN", true},      {"enabled", true}, {"no", false},     {"No", false},
                 {"off", false},  {"OFF", false},    {"1", false},      {"true", false},   {"", false},
                 {"x", false},    {"n", false},      {" yes", false},   {"123456789yes", false}};
    for (const auto& c : cases) EXPECT_EQ(ProfileTextIsYes(c.text), c.yes) << '"' << c.text << '"';
}

TEST(Profile, ReadBoolUsesDefaultOnlyWhenAbsent) {
    TempDir d;
    // Empty= is present, so it goes through the yes/no rule and gives false even with a default of
    // true.
    Spill(d.file("g.ini"), "[S]\nOnKey=On\nOneKey=1\nEmpty=\nYes=YES please\n");
    Profile p(d.file("g.ini"));
    EXPECT_TRUE(p.ReadBool("S", "OnKey", false));
    EXPECT_FALSE(p.ReadBool("S", "OneKey", true));
    EXPECT_FALSE(p.ReadBool("S", "Empty", true));
    EXPECT_TRUE(p.ReadBool("s", "yes", false));
    EXPECT_TRUE(p.ReadBool("S", "Absent", true));
    EXPECT_FALSE(p.ReadBool("S", "Absent", false));
}

TEST(Profile, WriteReplacesTheKeyThatReadingSees) {
    TempDir d;
    Spill(d.file("g.ini"), kIni);
    Profile p(d.file("g.ini"));
    // The new line takes the caller's spelling of the key, without the blanks and carriage return
    // of the line it replaces.
    ASSERT_TRUE(p.WriteString("TYPE1import", "KERNING", "None"));
    EXPECT_EQ(p.ReadString("Type1Import", "Kerning", "x"), "None");
    // The raw text is searched because ReadString shows only the first match and would hide what
    // became of the duplicate.
    std::string text = Slurp(d.file("g.ini"));
    EXPECT_NE(text.find("KERNING=None\n"), std::string::npos);
    EXPECT_NE(text.find("kerning=none\n"), std::string::npos);  // the later duplicate stays as it was
    EXPECT_NE(text.find("; a comment line\n"), std::string::npos);
    EXPECT_EQ(p.ReadString("Other", "HintReplace", ""), "drop");
}

TEST(Profile, WriteAddsKeysToTheFirstSectionOrANewOne) {
    TempDir d;
    Spill(d.file("g.ini"), "[Pref]\nUserLevel=no\n\n[Type1Import]\nKerning=afm\n");
    Profile p(d.file("g.ini"));
    // New=1 lands after the last key of [Pref] and before the blank line, so the gap between the
    // sections stays.
    ASSERT_TRUE(p.WriteString("pref", "New", "1"));
    ASSERT_TRUE(p.WriteBool("Fresh", "Flag", true));
    // Written after [Fresh] was appended, so its section is no longer the last one: the key must
    // be inserted in the middle of the file, not added at its end.
    ASSERT_TRUE(p.WriteBool("Type1Import", "PasteSubrs", false));
    EXPECT_EQ(Slurp(d.file("g.ini")),
              "[Pref]\nUserLevel=no\nNew=1\n\n[Type1Import]\nKerning=afm\nPasteSubrs=no\n[Fresh]\nFlag=yes\n");
}

TEST(Profile, WriteCreatesFileAndFolders) {
    TempDir d;
    Profile p(d.file("a/b/gxw.ini"));
    ASSERT_TRUE(p.WriteString("Type1Import", "directory", "/fonts/*.pfb"));
    EXPECT_EQ(Slurp(d.file("a/b/gxw.ini")), "[Type1Import]\ndirectory=/fonts/*.pfb\n");
    // Folders cannot be created under /proc, even by root, so this write fails whoever runs the
    // test.
    EXPECT_FALSE(Profile("/proc/no-such/gxw.ini").WriteString("A", "b", "c"));
    EXPECT_FALSE(Profile("").WriteString("A", "b", "c"));
}

TEST(Profile, WriteIsAtomic) {
    TempDir d;
    std::string path = d.file("gxw.ini");
    Spill(path, "[S]\nk=old\n");
    ::chmod(path.c_str(), 0640);
    // A reader that opened the old file keeps seeing it whole: the file is replaced, not rewritten.
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Profile(path).WriteString("S", "k", std::string(10000, 'n')));
    // Zero filled and read one byte short, so the text is terminated for the string comparison
    // below.
    char buf[64] = {};
    ASSERT_GT(::pread(fd, buf, sizeof buf - 1, 0), 0);
    ::close(fd);
    EXPECT_STREQ(buf, "[S]\nk=old\n");
    // The limit is raised to 20000 because a smaller one would cut the value and hide whether all
    // 10000 characters were written.
    EXPECT_EQ(Profile(path).ReadString("S", "k", "", 20000).size(), 10000u);
    EXPECT_EQ(hosttest::ListDir(d.path()), std::vector<std::string>{"gxw.ini"});  // no temporary file left
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the mode of the file it replaced
}

TEST(Profile, DefaultPath) {
    TempDir d;
    std::string prog = d.file("bin");
    // The program's folder exists but holds no gxw.ini until the last step, so the checks before
    // that fall through to the configuration folders.
    std::filesystem::create_directories(prog);
    {
        ScopedEnv a("WXR_PROFILE", "/x/my.ini");
        EXPECT_EQ(Profile::DefaultPath(prog), "/x/my.ini");
    }
    ScopedEnv noProfile("WXR_PROFILE", nullptr);
    ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(Profile::DefaultPath(prog), "/cfg/wxr/gxw.ini");
    {
        ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
        ScopedEnv home("HOME", "/home/someone");
        EXPECT_EQ(Profile::DefaultPath(prog), "/home/someone/.config/wxr/gxw.ini");
    }
    // An empty file is enough, as only its existence counts. It wins although XDG_CONFIG_HOME is
    // still set to /cfg.
    Spill(prog + "/gxw.ini", "");
    EXPECT_EQ(Profile::DefaultPath(prog), prog + "/gxw.ini");  // beside the program when it exists
}

}  // namespace
}  // namespace wxr
