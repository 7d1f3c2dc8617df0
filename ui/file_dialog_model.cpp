// The file selection dialog's state and rules.
#include "ui/file_dialog_model.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>

#include "model/job.h"
#include "model/text.h"
#include "platform/directory.h"
#include "resources/strings.h"
#include "ui/file_pattern.h"

namespace wxr {

namespace {

constexpr int kMsgNoDrive = 32005;
constexpr int kMsgBadName = 32007;
constexpr int kMsgCannotOpenDirectory = str::CannotOpenDirectory;

// Tests by really opening the directory, so one that may be passed through but not read counts as
// closed: its contents could not be listed.
bool CanEnter(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return false;
    ::closedir(d);
    return true;
}

std::string CurrentWorkingDirectory() {
    char buf[PATH_MAX];
    // getcwd fails when the working directory has been removed or its path exceeds the buffer; the
    // root then stands in.
    return ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string("/");
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "d:" at the start of a name.
bool HasDrivePrefix(std::string_view s) { return s.size() >= 2 && IsLetter(s[0]) && s[1] == ':'; }

}  // namespace

// A colon is accepted once and only after a letter: "c:x" passes, ":x" and "a:b:c" do not. An
// empty name passes too; accept stops that case before calling.
bool FileNameIsValid(std::string_view name) {
    if (name.find_first_of("\"+,<=>") != std::string_view::npos) return false;
    if (name.find("...") != std::string_view::npos) return false;
    auto colon = name.find(':');
    if (colon != std::string_view::npos) {
        if (colon == 0 || !IsLetter(name[colon - 1])) return false;
        if (name.find(':', colon + 1) != std::string_view::npos) return false;
    }
    return true;
}

// Keeps the first three bytes and drops whole components after them until fits agrees.
// "/data/fonts/type1/old" is tried as "/da.../fonts/type1/old", then "/da.../type1/old", then
// "/da.../old". When no slash is left the answer is "/da...", returned without asking fits.
std::string ShortenDirectory(std::string_view dir, const std::function<bool(std::string_view)>& fits) {
    if (fits(dir)) return std::string(dir);
    std::string head(dir.substr(0, std::min<std::size_t>(3, dir.size())));
    std::size_t from = 3;
    for (;;) {
        auto slash = dir.find('/', from);
        if (slash == std::string_view::npos) return head + "...";
        std::string candidate = head + "..." + std::string(dir.substr(slash));
        if (fits(candidate)) return candidate;
        from = slash + 1;
    }
}

std::string ArgumentThatFits(std::string_view text, std::string_view arg, std::size_t limit) {
    std::size_t fixed = CharCount(text);
    // The search for "%s" comes first: once it is found, fixed is at least 2 and the unsigned
    // subtraction cannot wrap. The argument stays whole when the text leaves room for no more than
    // the ellipsis.
    if (text.find("%s") == std::string_view::npos || fixed - 2 + 1 >= limit) return std::string(arg);
    std::size_t room = limit - (fixed - 2);
    std::size_t chars = CharCount(arg);
    if (chars <= room) return std::string(arg);
    // One place of the room goes to the ellipsis. With "No %s" and limit 10 the room is 7, so an
    // argument of 12 characters loses its first 6 and keeps the last 6.
    std::size_t skip = chars - (room - 1), at = 0;
    for (std::size_t passed = 0; at < arg.size() && passed < skip; ++passed) {
        // Steps over one whole UTF-8 character, continuation bytes included, so the cut never
        // falls inside one.
        ++at;
        while (at < arg.size() && (static_cast<unsigned char>(arg[at]) & 0xC0) == 0x80) ++at;
    }
    return "\u2026" + std::string(arg.substr(at));
}

FileDialogModel::FileDialogModel(FileDialogRequest& request, bool brief, std::vector<Drive> drives,
                                 FileDialogPrompts& prompts, JobSetup* setup, Diagnostics* status)
    : req_(request), brief_(brief), drives_(std::move(drives)), prompts_(prompts), setup_(setup), status_(status) {
    if (req_.filterList.empty()) req_.flags &= ~fdflag::FilterList;
    // driveDirs_ runs parallel to drives_ and holds the directory last entered on each drive, at
    // first its root.
    for (const auto& d : drives_) driveDirs_.push_back(d.root);
    // The first fixed drive, or index 0 when there is none. With an empty drive list 0 is not a
    // valid index, so open tests for that before using it.
    fallback_ = 0;
    for (std::size_t i = 0; i < drives_.size(); ++i)
        if (drives_[i].kind == DriveKind::Fixed) {
            fallback_ = static_cast<int>(i);
            break;
        }
}

void FileDialogModel::open() {
    caption_ = req_.title ? *req_.title : std::string(LoadString(str::OpenFileCaption, setup_ != nullptr ? setup_->language : Language::Stored));
    pattern_ = req_.pattern ? req_.pattern->substr(0, kFileNameChars) : std::string("*.*");

    std::string initial = req_.name;
    auto slash = initial.rfind('/');
    std::string dirPart, filePart;
    if (slash != std::string::npos) {
        // The root keeps its slash: "/a.pfb" splits into "/" and "a.pfb", "/fonts/a.pfb" into
        // "/fonts" and "a.pfb".
        dirPart = initial.substr(0, slash == 0 ? 1 : slash);
        filePart = initial.substr(slash + 1);
    } else if (HasDrivePrefix(initial)) {
        dirPart = initial.substr(0, 2);
        filePart = initial.substr(2);
    } else {
        filePart = initial;
    }
    nameField = filePart.empty() ? pattern_ : filePart;

    // The directory in the name goes before the requested initial directory, and that before the
    // working directory.
    std::string start = dirPart;
    if (start.empty() && req_.initialDirectory) start = req_.initialDirectory->substr(0, 68);
    if (start.empty()) start = CurrentWorkingDirectory();
    std::string target;
    if (HasDrivePrefix(start)) {
        // An unknown drive letter leaves target empty, which leads to the fallback drive below.
        if (const Drive* d = DriveOfLetter(drives_, start[0]))
            target = NormalisePath(start.substr(2), d->root);
    } else {
        target = NormalisePath(start, CurrentWorkingDirectory());
    }
    if (target.empty() || !enterDirectory(target)) {
        // The start directory cannot be entered: the fallback drive.
        if (!drives_.empty() && !enterDirectory(driveDirs_[static_cast<std::size_t>(fallback_)]))
            enterDirectory("/");
    }
    // Needs dir_ and pattern_ in place, as it lists the one and filters by the other.
    refillLists();
    // Emptied at the start, so a run that ends without an accepted file leaves no old description
    // with the caller.
    if (req_.descriptionBuffer != nullptr) req_.descriptionBuffer->clear();
    showDescription = true;
    description_.clear();
}

// The test comes before any change, so a failure leaves the directory and drive as they were.
// Success also records the drive and its remembered directory, but not the lists: callers run
// refillLists afterwards.
bool FileDialogModel::enterDirectory(const std::string& path) {
    if (!CanEnter(path)) return false;
    dir_ = path;
    if (const Drive* d = DriveOfPath(drives_, dir_)) {
        current_ = static_cast<int>(d - drives_.data());
        driveDirs_[static_cast<std::size_t>(current_)] = dir_;
    }
    return true;
}

// tree_ holds the drive's root at index 0, the open components at 1 to levels_, then the
// subdirectories. For "/usr/share" on root "/", levels_ is 2: entry 2 is the current directory and
// subdirectories start at 3. The last value of an entry is 2 for the current directory, 1 for
// those above it and 0 for those below. activateTreeEntry relies on this order. Without treeToo
// only the file list is rebuilt.
void FileDialogModel::refillLists(bool treeToo) {
    DirectoryListing listing = ListDirectory(dir_);
    if (treeToo) {
        tree_.clear();
        std::string root = drives_.empty() ? std::string("/") : drives_[static_cast<std::size_t>(current_)].root;
        std::vector<std::string> parts = ComponentsBelow(dir_, root);
        levels_ = static_cast<int>(parts.size());
        std::string path = root;
        tree_.push_back({root, root, 0, levels_ == 0 ? 2 : 1});
        for (int i = 0; i < levels_; ++i) {
            // A root of "/" already ends in a slash; others need one added.
            if (path.back() != '/') path += '/';
            path += parts[static_cast<std::size_t>(i)];
            tree_.push_back({parts[static_cast<std::size_t>(i)], path, i + 1, i + 1 == levels_ ? 2 : 1});
        }
        std::string prefix = dir_ == "/" ? "/" : dir_ + "/";
        for (const auto& sub : listing.subdirs) tree_.push_back({sub, prefix + sub, levels_ + 1, 0});
    }
    files_.clear();
    // Kept apart from files_, since an empty list may also mean that nothing matched; accept takes
    // no file while this is false.
    fileListOk_ = listing.ok;
    if (listing.ok)
        for (const auto& f : listing.files)
            if (MatchesPattern(f, pattern_)) files_.push_back(f);
}

void FileDialogModel::describe(const std::string& file) {
    std::string path = dir_ == "/" ? "/" + file : dir_ + "/" + file;
    // The request's own callback goes first, even with the details panel open. Otherwise a closed
    // panel needs only the one-line description, and an open one reads the details and takes the
    // full name from them.
    if (req_.describe && showDescription) {
        description_ = req_.describe(path).value_or("");
        return;
    }
    if (!detailsOpen_) {
        description_ = showDescription ? DescribeFontFile(path) : std::string();
        return;
    }
    std::string fullName;
    if (setup_ != nullptr && status_ != nullptr &&
        ReadFontDetails(ReadingSettings::From(setup_->options, setup_->language), *status_, setup_->header, path, details_,
                        fullName)) {
        if (showDescription) description_ = fullName;
    } else {
        // Without this the panel could go on showing the values of a file chosen earlier.
        clearDetails();
        description_ = std::string(kNotType1Details);
    }
}

void FileDialogModel::selectFile(int index) {
    if (index < 0 || index >= static_cast<int>(files_.size())) return;
    nameField = files_[static_cast<std::size_t>(index)];
    describe(nameField);
}

void FileDialogModel::directoryChanged() {
    // No file is chosen in the new directory: the description and the panel are blank.
    description_.clear();
    if (detailsOpen_) clearDetails();
    // May run before the lists are refilled, as in activateTreeEntry, or after, as in changeDrive;
    // a handler can count on dir_ but not on the lists.
    if (onDirectoryChanged) onDirectoryChanged();
}

void FileDialogModel::cannotOpen(const std::string& dir) { prompts_.showMessage(kMsgCannotOpenDirectory, dir); }

void FileDialogModel::activateTreeEntry(int index) {
    // Entry levels_ is the directory already shown, so choosing it does nothing.
    if (index < 0 || index >= static_cast<int>(tree_.size()) || index == levels_) return;
    std::string target = tree_[static_cast<std::size_t>(index)].path;
    if (!enterDirectory(target)) {
        // A subdirectory that cannot be opened is told; going up that fails goes to the
        // root of the drive.
        if (index > levels_) {
            cannotOpen(target);
            return;
        }
        if (drives_.empty() || !enterDirectory(drives_[static_cast<std::size_t>(current_)].root)) return;
    }
    directoryChanged();
    refillLists();
}

// Tries the drive's remembered directory, then its root, and asks after each failed pair until one
// opens or the person gives up. Choosing the current drive again succeeds without refilling
// anything.
bool FileDialogModel::changeDriveTo(int index) {
    if (index < 0 || index >= static_cast<int>(drives_.size())) return false;
    if (index == current_) return true;
    const Drive& d = drives_[static_cast<std::size_t>(index)];
    for (;;) {
        std::string& remembered = driveDirs_[static_cast<std::size_t>(index)];
        if (enterDirectory(remembered) || enterDirectory(d.root)) break;
        std::string letter{static_cast<char>(std::toupper(static_cast<unsigned char>(d.letter))), ':'};
        if (!prompts_.askRetryDrive(letter)) {
            // The drive shown before stays, or the fallback drive when that is gone too.
            if (!enterDirectory(dir_)) enterDirectory(driveDirs_[static_cast<std::size_t>(fallback_)]);
            refillLists();
            return false;
        }
    }
    refillLists();
    return true;
}

bool FileDialogModel::changeDrive(int index) {
    // The drive index is compared instead of the result, because a refused change can still end on
    // the fallback drive, and that must clear the description too.
    int before = current_;
    bool ok = changeDriveTo(index);
    if (current_ != before) directoryChanged();
    return ok;
}

// The steps before this leave req_.name alone, so a cancelled dialog keeps the caller's name.
bool FileDialogModel::acceptPath(const std::string& fullPath) {
    // The filter imports its own choice itself: the path is taken whole, blanks and all,
    // however long (it never passes a command line or the host's 80-byte buffer).
    req_.name = fullPath;
    if (req_.descriptionBuffer != nullptr) *req_.descriptionBuffer = CutChars(description_, kDescriptionChars);
    return true;
}

// True means that a file was taken and the request is filled; false keeps the dialog open, after a
// message as well as after a plain change of drive, directory or pattern. With the focus in the
// tree or the drive list the name field is not looked at.
bool FileDialogModel::accept(Focus focus, int treeSelection, int driveSelection) {
    if (focus == Focus::Tree) {
        activateTreeEntry(treeSelection);
        return false;
    }
    if (focus == Focus::Drives) {
        changeDrive(driveSelection);
        return false;
    }
    std::string name(Trim(nameField, " ", " "));
    if (name.empty()) return false;
    if (!FileNameIsValid(name)) {
        prompts_.showMessage(kMsgBadName, {});
        return false;
    }
    std::string base = dir_;
    if (HasDrivePrefix(name)) {
        const Drive* d = DriveOfLetter(drives_, name[0]);
        if (d == nullptr) {
            std::string letter{static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))), ':'};
            prompts_.showMessage(kMsgNoDrive, letter);
            return false;
        }
        // After Cancel in the retry question the drive shown before stays and the check goes on.
        changeDrive(static_cast<int>(d - drives_.data()));
        name.erase(0, 2);
        // The drive change moved dir_, so the rest of the name counts from the new place. "d:"
        // alone leaves an empty name, and the empty file part below then just refreshes the lists.
        base = dir_;
        // After the drive letter, "/" starts at that drive's root.
        if (!name.empty() && name.front() == '/' && d == &drives_[static_cast<std::size_t>(current_)] &&
            d->root != "/")
            name = d->root + name;
    }

    auto slash = name.rfind('/');
    // The slash stays with the directory part, so "/b.pfb" still names the root and "sub/" gives
    // an empty file part.
    std::string dirPart = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::string filePart = slash == std::string::npos ? name : name.substr(slash + 1);
    if (!dirPart.empty()) {
        std::string target = NormalisePath(dirPart, base);
        if (!enterDirectory(target)) {
            cannotOpen(target);
            return false;
        }
        // The lists are still those of the old directory here; each way out below refills them.
        directoryChanged();
    }
    if (HasWildcard(filePart)) {
        // Another pattern: another list, with no file chosen in it.
        pattern_ = filePart;
        nameField = pattern_;
        description_.clear();
        // Without a directory part the tree still fits: a drive change above has already rebuilt
        // it.
        refillLists(!dirPart.empty());
        return false;
    }
    if (filePart.empty()) {
        refillLists();
        return false;
    }
    // Resolved against dir_, not base, since a directory part may have moved it just above.
    std::string full = NormalisePath(filePart, dir_);
    if (IsDirectory(full)) {
        // A directory is entered, or told that it cannot be: never taken for a font.
        if (!enterDirectory(full)) {
            cannotOpen(full);
            return false;
        }
        directoryChanged();
        refillLists();
        // The typed name would otherwise be looked for again below the directory just entered.
        nameField = pattern_;
        return false;
    }
    // Reads the directory again, so that fileListOk_ tells its state now and not that of an
    // earlier listing.
    refillLists();
    if (!fileListOk_) return false;
    return acceptPath(full);
}

// Takes a list entry without touching the name field; the description handed back is the one left
// by the last describe.
bool FileDialogModel::acceptFile(int index) {
    if (index < 0 || index >= static_cast<int>(files_.size())) return false;
    return acceptPath(NormalisePath(files_[static_cast<std::size_t>(index)], dir_));
}

// No file counts as chosen after the switch: the next selectFile fills the description in the way
// the new mode asks for.
void FileDialogModel::toggleDetails() {
    clearDetails();
    description_.clear();
    nameField = req_.pattern ? *req_.pattern : std::string("*.*");
    detailsOpen_ = !detailsOpen_;
}

}  // namespace wxr
