// The file selection dialog without its window: the request, the drives, the
// directory tree and file list of the current directory, the name field, the
// acceptance check of Ok, the description line and the details panel. The window
// (ui/file_dialog.cpp) shows this state in its controls and feeds it events.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"
#include "platform/window.h"
#include "ui/font_details.h"

namespace wxr {

struct JobSetup;
struct Diagnostics;

constexpr std::size_t kFileNameChars = 79;      // the most characters of a pattern
constexpr std::size_t kDescriptionChars = 39;

namespace fdflag {
constexpr std::uint32_t FilterList = 0x10;      // cleared when the request has no filter list
constexpr std::uint32_t NamedTemplate = 0x200;  // take the template named in the request
constexpr std::uint32_t FilterPrompts = 0x400;  // messages with D_SIMPLE and YES_NO; restore the directory
}  // namespace fdflag

struct FileDialogRequest {
    std::uint32_t flags = 0;
    Hwnd parent = 0;
    std::string templateName;
    std::optional<std::string> title;       // none: string 32000 "Open file"
    std::string name;                       // in: initial name; out: the chosen full path, whole
    std::optional<std::string> pattern;     // none: "*.*"
    std::string defaultExtension;           // not used
    std::string filterList;                 // not used
    std::uint16_t filterIndex = 0;          // not used
    std::optional<std::string> initialDirectory;
    std::string* descriptionBuffer = nullptr;  // receives the description line (at most 39 characters)
    std::function<std::optional<std::string>(std::string_view)> describe;
};

// The small dialogs the file dialog asks with.
class FileDialogPrompts {
public:
    virtual ~FileDialogPrompts() = default;
    // D_SIMPLE with string id, "%s" replaced by arg.
    virtual void showMessage(int stringId, std::string_view arg) = 0;
    // YES_NO "Can't read drive %s" with Retry and Cancel: true for Retry.
    virtual bool askRetryDrive(std::string_view letterColon) = 0;
};

class FileDialogModel {
public:
    struct TreeEntry {
        std::string text;
        std::string path;   // the directory it stands for
        int depth = 0;      // indentation level
        int picture = 0;    // 0 a subdirectory, 1 an ancestor, 2 the current directory
    };
    // Where the keyboard focus was when Ok was pressed.
    enum class Focus { Other, Tree, Drives };

    FileDialogModel(FileDialogRequest& request, bool brief, std::vector<Drive> drives, FileDialogPrompts& prompts,
                    JobSetup* setup, Diagnostics* status);

    // Caption, drives, pattern, name field, start directory, lists, description.
    void open();

    // --- what the window shows -----------------------------------------------------
    const std::string& caption() const { return caption_; }
    bool brief() const { return brief_; }
    const std::vector<Drive>& drives() const { return drives_; }
    int currentDrive() const { return current_; }   // index into drives()
    const std::string& currentDirectory() const { return dir_; }
    const std::vector<TreeEntry>& tree() const { return tree_; }
    int currentTreeEntry() const { return levels_; }  // the entry of the current directory
    const std::vector<std::string>& files() const { return files_; }
    const std::string& pattern() const { return pattern_; }
    const std::string& description() const { return description_; }
    bool detailsOpen() const { return detailsOpen_; }
    const FontDetails& details() const { return details_; }

    // The name field's text (the window keeps it in step with its edit control).
    std::string nameField;
    // Check box 302: show the description line.
    bool showDescription = true;

    // --- events ----------------------------------------------------------------------
    // A file chosen in the list: its name into the name field, then the description.
    void selectFile(int index);
    // The tree got the focus, or the drive list changed its selection.
    void putPatternIntoName() { nameField = pattern_; }
    // Double click on (or Ok for) a tree entry: changes directory.
    void activateTreeEntry(int index);
    // A drive chosen in the list; false when it stayed as it was.
    bool changeDrive(int index);
    // Ok: the acceptance check. True when the dialog closes with 1.
    bool accept(Focus focus, int treeSelection, int driveSelection);
    // Double click on a file: accepted at once.
    bool acceptFile(int index);
    // Browse: clears the panel and the description, the request's pattern into the
    // name field, then opens or closes the panel.
    void toggleDetails();
    // The panel cleared (texts blank, boxes off, lists empty).
    void clearDetails() { details_ = FontDetails{}; }

    // Set by the window around a directory change, so that it can clear the panel.
    std::function<void()> onDirectoryChanged;

private:
    bool enterDirectory(const std::string& path);   // makes it current when it can be read
    bool changeDriveTo(int index);                  // with the retry question
    void refillLists(bool treeToo = true);
    bool fileListOk_ = false;
    bool acceptPath(const std::string& fullPath);
    // The directory changed: no file is chosen, the description and the panel blank.
    void directoryChanged();
    // The message that a directory cannot be opened.
    void cannotOpen(const std::string& dir);
    void describe(const std::string& file);

    FileDialogRequest& req_;
    bool brief_;
    std::vector<Drive> drives_;
    std::vector<std::string> driveDirs_;   // each drive's current directory
    FileDialogPrompts& prompts_;
    JobSetup* setup_;      // none in a dialog without a job: no details are read
    Diagnostics* status_;
    std::string caption_;
    int current_ = 0;
    int fallback_ = 0;
    std::string dir_;
    std::vector<TreeEntry> tree_;
    int levels_ = 0;
    std::vector<std::string> files_;
    std::string pattern_;
    std::string description_;
    bool detailsOpen_ = false;
    FontDetails details_;
};

// The name check of Ok: no double quotes, "+", ",", "<", "=", ">", no three dots in a
// row, at most one colon, not first, and only after a letter. Blanks are names' own
// characters here.
bool FileNameIsValid(std::string_view name);

// The text of control 101 for a directory that is too wide: the first three
// characters, "...", and the rest from a later "/" on, moving one "/" further until
// fits() accepts it; the first three characters and "..." when no "/" is left.
std::string ShortenDirectory(std::string_view dir, const std::function<bool(std::string_view)>& fits);

// The argument that replaces the "%s" of a message text so that the message keeps within
// limit characters: a path too long for it keeps its end (the name it is about), its start
// given as an ellipsis ("…").
std::string ArgumentThatFits(std::string_view text, std::string_view arg, std::size_t limit);

}  // namespace wxr
