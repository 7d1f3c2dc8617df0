// The file dialog's rules without its window: start directory, lists, the acceptance
// check of Ok with its messages, the tree and the drive changes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "model/text.h"
#include "support/temp_dir.h"
#include "support/without_file_override.h"
#include "ui/file_dialog_model.h"

namespace wxr {
namespace {

using test::TempDir;
using test::WithoutFileOverride;
using test::WriteFile;

// Takes the place of the message boxes: it keeps what the model would have shown and answers the
// retry question from a preset count. The argument is copied because a view may not outlive the
// call.
struct RecordingPrompts : FileDialogPrompts {
    std::vector<std::pair<int, std::string>> messages;
    int retryQuestions = 0;
    int retriesAllowed = 0;   // answers Retry this many times, then Cancel
    void showMessage(int id, std::string_view arg) override { messages.emplace_back(id, std::string(arg)); }
    // The old count is compared before it grows. With retriesAllowed 1 the first question gives 0
    // < 1, Retry, and the second 1 < 1, Cancel, which leaves retryQuestions at 2.
    bool askRetryDrive(std::string_view) override { return retryQuestions++ < retriesAllowed; }
};

// Builds a small directory tree and three drives, whose indexes the tests use directly: 0 is the
// root file system, 1 the temporary directory and 2 a drive that cannot be read.
class FileDialogModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        ::mkdir(dir.file("Fonts").c_str(), 0755);
        ::mkdir(dir.file(kLong).c_str(), 0755);
        // The hidden file matches *.pfb by its ending, so its absence from a list proves the rule
        // for hidden files. MixedCase.PFB does the same for matching without regard to case.
        for (const char* f : {"a.pfb", "b.afm", ".hidden.pfb", "Fonts/MixedCase.PFB", "Fonts/other.afm",
                              "Fonts/readme.txt"})
            ASSERT_TRUE(WriteFile(dir.file(f), "x"));
        ASSERT_TRUE(WriteFile(dir.file(std::string(kLong) + "/f.pfb"), "x"));
        ASSERT_TRUE(WriteFile(dir.file(std::string(kLong) + "/Über Schrift.pfb"), "x"));
        drives.push_back(Drive{'c', DriveKind::Fixed, "/", "", "ext4", "/", "c: [/]"});
        // Its root lies below that of drive c, so both hold the test's files. The tests expect the
        // drive with the longer, closer root to be chosen.
        drives.push_back(Drive{'d', DriveKind::RamDisk, dir.path(), "", "tmpfs", dir.path(), "d: [x]"});
        // The root does not exist, so a change to this drive fails and leads to the retry
        // question.
        drives.push_back(Drive{'e', DriveKind::Removable, "/nonexistent-wxr-drive", "", "vfat", "", "e:"});
    }

    // The model writes the chosen name back into the shared request, so a test reads the result
    // there. Each call resets that request, which also touches models opened earlier; use the
    // newest one when the request matters.
    std::unique_ptr<FileDialogModel> Open(const std::string& initialName) {
        request = FileDialogRequest{};
        request.flags = 0x610;
        request.name = initialName;
        request.pattern = "*.pfb";
        request.title = "Type 1 Import";
        request.descriptionBuffer = &descriptionOut;
        auto m = std::make_unique<FileDialogModel>(request, false, drives, prompts, nullptr, nullptr);
        m->open();
        return m;
    }

    // 70 bytes long. With "/Über Schrift.pfb", 18 bytes in UTF-8, it makes 88, so the path is
    // beyond 79 bytes wherever the temporary directory lies.
    static constexpr const char* kLong = "a-directory-name-long-enough-to-push-the-path-past-the-buffer-xxxxxxxx";
    TempDir dir;
    std::vector<Drive> drives;
    RecordingPrompts prompts;
    FileDialogRequest request;
    // Not empty at the start, so that a test can see open() clear it through the request's
    // pointer.
    std::string descriptionOut = "old";
};

TEST_F(FileDialogModelTest, OpensInTheDirectoryOfTheInitialName) {
    auto m = Open(dir.path() + "/*.t1");
    EXPECT_EQ(m->caption(), "Type 1 Import");
    EXPECT_EQ(m->currentDirectory(), dir.path());
    EXPECT_EQ(m->currentDrive(), 1);            // the drive whose root holds the directory
    EXPECT_EQ(m->nameField, "*.t1");            // the file part of the initial name
    EXPECT_EQ(m->pattern(), "*.pfb");           // the list follows the request's pattern
    EXPECT_EQ(m->files(), std::vector<std::string>{"a.pfb"});   // hidden files stay out
    ASSERT_EQ(m->tree().size(), 3u);
    EXPECT_EQ(m->tree()[0].text, dir.path());   // the drive's root
    EXPECT_EQ(m->tree()[0].picture, 2);         // it is the current directory
    // The order ignores case: by byte values the capital F of "Fonts" would come before the small
    // a.
    EXPECT_EQ(m->tree()[1].text, kLong);
    EXPECT_EQ(m->tree()[2].text, "Fonts");      // names keep their case
    EXPECT_EQ(m->tree()[2].depth, 1);
    EXPECT_EQ(m->tree()[2].picture, 0);
    EXPECT_TRUE(descriptionOut.empty());

    auto inside = Open(dir.path() + "/Fonts/");
    EXPECT_EQ(inside->nameField, "*.pfb");      // no file part: the pattern
    // Inside a subdirectory the tree shows the way down to it, not its neighbours: the root and
    // Fonts remain and the long directory is gone.
    ASSERT_EQ(inside->tree().size(), 2u);
    EXPECT_EQ(inside->tree()[1].picture, 2);
    // Picture 1 marks a directory above the current one, 2 the current one and 0 one that is not
    // entered.
    EXPECT_EQ(inside->tree()[0].picture, 1);
    EXPECT_EQ(inside->files(), std::vector<std::string>{"MixedCase.PFB"});

    // A start directory that cannot be entered gives the fallback drive (the first fixed one).
    auto lost = Open("/nonexistent-wxr-start/*.pfb");
    EXPECT_EQ(lost->currentDirectory(), "/");
    EXPECT_EQ(lost->currentDrive(), 0);

    // A request without title and pattern, to show the defaults that the model puts in their
    // place.
    FileDialogRequest untitled;
    FileDialogModel plain(untitled, true, drives, prompts, nullptr, nullptr);
    plain.open();
    EXPECT_EQ(plain.caption(), "Open file");
    EXPECT_EQ(plain.pattern(), "*.*");
}

TEST_F(FileDialogModelTest, AcceptanceCheck) {
    const std::string fonts = dir.path() + "/Fonts";
    // One typed name and what must be true afterwards. An empty dirAfter or pattern stands for the
    // state just after opening, so a case names only what changes.
    struct Case {
        std::string name;
        bool closes;
        int message;            // 0: none
        std::string arg;
        std::string dirAfter;   // empty: unchanged
        std::string pattern;    // empty: unchanged
        std::string chosen;     // the request's name when it closes
    };
    // A drive is one letter before a single colon, so "1:", ":" and "d:a:b.pfb" are bad names,
    // 32007. "q:a.pfb" is well formed but names no drive in the list, which is 32005 with the
    // letter in upper case. Blanks around a name are dropped, those inside it kept.
    const Case cases[] = {
        {"*.afm", false, 0, "", "", "*.afm", ""},
        {"Fonts", false, 0, "", fonts, "", ""},
        {"Fonts/*.afm", false, 0, "", fonts, "*.afm", ""},
        {"a...b", false, 32007, "", "", "", ""},
        // Blanks belong to names; a path longer than the host's 79 bytes is taken whole
        // (the filter imports its own choice; the path passes no command line).
        {"a b.pfb", true, 0, "", "", "", dir.path() + "/a b.pfb"},
        {std::string(kLong) + "/Über Schrift.pfb", true, 0, "", dir.path() + "/" + kLong, "",
         dir.path() + "/" + kLong + "/Über Schrift.pfb"},
        {"1:x.pfb", false, 32007, "", "", "", ""},
        {":x.pfb", false, 32007, "", "", "", ""},
        {"d:a:b.pfb", false, 32007, "", "", "", ""},
        {"a\"b", false, 32007, "", "", "", ""},
        {"a+b", false, 32007, "", "", "", ""},
        {"q:a.pfb", false, 32005, "Q:", "", "", ""},
        // A directory that cannot be opened is told and the dialog stays.
        {"nosuchdir/x.pfb", false, 32008, dir.path() + "/nosuchdir", "", "", ""},
        {std::string(kLong) + "/f.pfb", true, 0, "", dir.path() + "/" + kLong, "", dir.path() + "/" + kLong + "/f.pfb"},
        {"a.pfb", true, 0, "", "", "", dir.path() + "/a.pfb"},
        {"  a.pfb  ", true, 0, "", "", "", dir.path() + "/a.pfb"},
        {"Fonts/MixedCase.PFB", true, 0, "", fonts, "", fonts + "/MixedCase.PFB"},
        {"d:/Fonts/MixedCase.PFB", true, 0, "", fonts, "", fonts + "/MixedCase.PFB"},
        {"d:a.pfb", true, 0, "", "", "", dir.path() + "/a.pfb"},
        {fonts + "/MixedCase.PFB", true, 0, "", fonts, "", fonts + "/MixedCase.PFB"},
        {"Fonts/../a.pfb", true, 0, "", "", "", dir.path() + "/a.pfb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.messages.clear();
        // A fresh model for each case, since an accepted directory or pattern would otherwise
        // carry over into the next one.
        auto m = Open(dir.path() + "/*.pfb");
        m->nameField = c.name;
        // The focus is not on the tree and no entry is passed, so the typed name alone decides.
        EXPECT_EQ(m->accept(FileDialogModel::Focus::Other, -1, -1), c.closes);
        if (c.message == 0) {
            EXPECT_TRUE(prompts.messages.empty());
        } else {
            // Fatal on purpose: the next lines index the first message, which must exist.
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].first, c.message);
            EXPECT_EQ(prompts.messages[0].second, c.arg);
        }
        // A typed path moves the dialog to the directory of its file, also when the dialog closes
        // with that file.
        EXPECT_EQ(m->currentDirectory(), c.dirAfter.empty() ? dir.path() : c.dirAfter);
        EXPECT_EQ(m->pattern(), c.pattern.empty() ? "*.pfb" : c.pattern);
        // The request keeps its initial name as long as the dialog stays open, so a refused name
        // never reaches the caller.
        if (c.closes) EXPECT_EQ(request.name, c.chosen);
        else EXPECT_EQ(request.name, dir.path() + "/*.pfb");
    }
}

TEST_F(FileDialogModelTest, WildcardRefillsTheFileList) {
    auto m = Open(dir.path() + "/*.pfb");
    // Either piece may match, and "*.PFB" finds a.pfb because case does not count. Neither piece
    // matches the files in Fonts, as the list does not descend.
    m->nameField = "*.afm;*.PFB";
    EXPECT_FALSE(m->accept(FileDialogModel::Focus::Other, -1, -1));
    EXPECT_EQ(m->files(), (std::vector<std::string>{"a.pfb", "b.afm"}));
    // The directory part is entered first and the wildcard then applied there; in the old
    // directory *.txt would find nothing.
    m->nameField = "Fonts/*.txt";
    EXPECT_FALSE(m->accept(FileDialogModel::Focus::Other, -1, -1));
    EXPECT_EQ(m->files(), std::vector<std::string>{"readme.txt"});
    EXPECT_EQ(m->tree().back().text, "Fonts");   // the tree follows the new directory
}

TEST_F(FileDialogModelTest, TreeEntriesChangeDirectory) {
    auto m = Open(dir.path() + "/*.pfb");
    // Ok while the tree has the focus goes into the chosen subdirectory and stays open.
    EXPECT_FALSE(m->accept(FileDialogModel::Focus::Tree, 2, -1));
    // Entry 2 was Fonts: the root is 0 and the long directory 1.
    EXPECT_EQ(m->currentDirectory(), dir.path() + "/Fonts");
    // The tree was rebuilt and the long directory left it, so Fonts moved from entry 2 to 1.
    // Indexes taken before a directory change no longer hold.
    EXPECT_EQ(m->currentTreeEntry(), 1);
    // The root entry goes up.
    m->activateTreeEntry(0);
    EXPECT_EQ(m->currentDirectory(), dir.path());
    // The current directory's own entry changes nothing.
    m->activateTreeEntry(m->currentTreeEntry());
    EXPECT_EQ(m->currentDirectory(), dir.path());
}

TEST_F(FileDialogModelTest, UnreadableDriveAsksToRetry) {
    auto m = Open(dir.path() + "/*.pfb");
    prompts.retriesAllowed = 1;
    EXPECT_FALSE(m->changeDrive(2));
    EXPECT_EQ(prompts.retryQuestions, 2);        // Retry once, then Cancel
    EXPECT_EQ(m->currentDrive(), 1);            // back to the drive shown before
    // The failed change must leave the directory as well as the drive index untouched.
    EXPECT_EQ(m->currentDirectory(), dir.path());

    EXPECT_TRUE(m->changeDrive(0));
    EXPECT_EQ(m->currentDirectory(), "/");
    EXPECT_TRUE(m->changeDrive(1));             // each drive keeps its own directory
    EXPECT_EQ(m->currentDirectory(), dir.path());

    // A name on the unreadable drive: after Cancel the check goes on on the drive before.
    prompts.retriesAllowed = 0;
    // The prompts count across the whole test, and the two questions from above would spoil the
    // check for exactly one.
    prompts.retryQuestions = 0;
    m->nameField = "e:a.pfb";
    EXPECT_TRUE(m->accept(FileDialogModel::Focus::Other, -1, -1));
    EXPECT_EQ(prompts.retryQuestions, 1);
    EXPECT_EQ(request.name, dir.path() + "/a.pfb");
}

TEST_F(FileDialogModelTest, DoubleClickAcceptsTheFileWithItsDescription) {
    auto m = Open(dir.path() + "/*.pfb");
    // The files contain just "x", so the model finds no font in them and gives a message as the
    // description.
    m->selectFile(0);
    EXPECT_EQ(m->nameField, "a.pfb");
    EXPECT_EQ(m->description(), "Not a Type 1 Font");
    // The index refers to the filtered list, not to the directory. Accepting writes the name to
    // the request and the description through its buffer pointer.
    EXPECT_TRUE(m->acceptFile(0));
    EXPECT_EQ(request.name, dir.path() + "/a.pfb");
    EXPECT_EQ(descriptionOut, "Not a Type 1 Font");

    auto b = Open(dir.path() + "/*.pfb");
    b->toggleDetails();
    EXPECT_TRUE(b->detailsOpen());
    // Opening the panel selects nothing: the name field still holds the file part of the initial
    // name.
    EXPECT_EQ(b->nameField, "*.pfb");
    b->selectFile(0);
    // The text differs from the one above in a single letter, "font" for "Font", so the two states
    // of the panel must not share one string.
    EXPECT_EQ(b->description(), "Not a Type 1 font");   // with the panel open
}

TEST_F(FileDialogModelTest, ADirectoryThatCannotBeOpenedIsToldAndNeverTakenForAFont) {
    const std::string locked = dir.file("Locked");
    // Created with normal rights first, because the file inside has to be written before mode 0
    // shuts the directory.
    ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(locked + "/in.pfb", "x"));
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    {
        // Permission bits do not stop a process with root's file rights, which would open the
        // directory in spite of mode 0. The block limits the guard to the checks, before the mode
        // is restored.
        WithoutFileOverride asAnyUser;
        struct Case {
            const char* how;
            std::function<bool(FileDialogModel&)> act;   // true when the dialog closes
        };
        // Three ways into the same directory. They must end alike, with one message and no change
        // to the directory or the request.
        const Case cases[] = {
            {"its name typed", [](FileDialogModel& m) { m.nameField = "Locked"; return m.accept(FileDialogModel::Focus::Other, -1, -1); }},
            {"a file in it typed", [](FileDialogModel& m) { m.nameField = "Locked/in.pfb"; return m.accept(FileDialogModel::Focus::Other, -1, -1); }},
            {"its tree entry", [](FileDialogModel& m) {
                 // The entry is looked up by its text, as its index depends on how the names sort.
                 int entry = -1;
                 for (int i = 0; i < static_cast<int>(m.tree().size()); ++i)
                     if (m.tree()[static_cast<std::size_t>(i)].text == "Locked") entry = i;
                 m.activateTreeEntry(entry);
                 // Activating a tree entry gives no answer about closing, so the case reports that
                 // the dialog stays open.
                 return false;
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.how);
            prompts.messages.clear();
            auto m = Open(dir.path() + "/*.pfb");
            EXPECT_FALSE(c.act(*m));
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].first, 32008);
            // The message names the directory even when a file inside it was typed, because the
            // directory is what failed to open.
            EXPECT_EQ(prompts.messages[0].second, locked);
            EXPECT_EQ(m->currentDirectory(), dir.path());
            EXPECT_EQ(request.name, dir.path() + "/*.pfb");
        }
    }
    ::chmod(locked.c_str(), 0755);
}

TEST_F(FileDialogModelTest, ADirectoryChangeBlanksTheDescription) {
    struct Case {
        const char* typed;
        std::string dirAfter;
    };
    // The last case stays in the same directory: a new pattern refills the list, and that alone
    // must blank the description too.
    const Case cases[] = {
        {"Fonts", dir.path() + "/Fonts"},
        {"Fonts/", dir.path() + "/Fonts"},
        {"Fonts/*.afm", dir.path() + "/Fonts"},
        {"*.afm", dir.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto m = Open(dir.path() + "/*.pfb");
        m->selectFile(0);
        // Without a description to begin with, the check for an empty one below would prove
        // nothing.
        ASSERT_EQ(m->description(), "Not a Type 1 Font");
        m->nameField = c.typed;
        EXPECT_FALSE(m->accept(FileDialogModel::Focus::Other, -1, -1));
        EXPECT_EQ(m->currentDirectory(), c.dirAfter);
        EXPECT_EQ(m->description(), "");
    }
}

TEST(FileNameCheck, AMessagesPathKeepsItsEndWithinTheMessagesCharacters) {
    const std::string text = "Can't open the directory %s";   // 25 characters besides %s
    struct Case {
        std::string arg;
        std::string shown;
    };
    // 1 + 100 + 7 = 108 characters, more than the 95 that remain beside the text. The Cyrillic
    // letters take two bytes each in UTF-8, so counting bytes would cut at another place.
    const std::string longPath = "/" + std::string(100, 'a') + "/Шрифты";
    // The ellipsis counts as one character. For 96 x's, 94 stay behind it: 25 + 1 + 94 = 120. For
    // the long path 87 a's and the 7 characters of "/Шрифты" again make 94.
    const Case cases[] = {
        {"/short", "/short"},
        {std::string(95, 'x'), std::string(95, 'x')},                       // 25 + 95 = 120: whole
        {std::string(96, 'x'), "…" + std::string(94, 'x')},
        {longPath, "…" + std::string(87, 'a') + "/Шрифты"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        std::string shown = ArgumentThatFits(text, c.arg, 120);
        EXPECT_EQ(shown, c.shown);
        // The 2 is the length of %s, which the argument replaces.
        EXPECT_LE(CharCount(text) - 2 + CharCount(shown), 120u);
    }
    // Without %s there is nothing to fit the argument into, so it comes back whole although it is
    // longer than 120.
    EXPECT_EQ(ArgumentThatFits("no argument", std::string(200, 'x'), 120), std::string(200, 'x'));
}

TEST(FileNameCheck, ShortenDirectoryMovesToLaterSlashes) {
    // Returns a test for a width of n bytes. The inner lambda copies n, so it stays valid after
    // the outer call has ended.
    auto fitsIn = [](std::size_t n) { return [n](std::string_view s) { return s.size() <= n; }; };
    EXPECT_EQ(ShortenDirectory("/usr/share/fonts", fitsIn(40)), "/usr/share/fonts");
    // The first three characters and three dots make 6, and "/type1/urw-base35" adds 17, exactly
    // 23. Starting at "/fonts" would need 29, so the cut moves on to the next slash.
    EXPECT_EQ(ShortenDirectory("/usr/share/fonts/type1/urw-base35", fitsIn(23)), "/us.../type1/urw-base35");
    EXPECT_EQ(ShortenDirectory("/usr/share/fonts/type1/urw-base35", fitsIn(17)), "/us.../urw-base35");
    // When not even the last part fits, the short head is returned as it is. Its 6 characters
    // exceed the limit of 5, so a caller cannot count on the result fitting.
    EXPECT_EQ(ShortenDirectory("/usr/share/fonts/type1/urw-base35", fitsIn(5)), "/us...");
}

}  // namespace
}  // namespace wxr
