// The file selection dialog's window: the model's state shown in the template's
// controls, the events fed back to it, the owner-drawn tree and drive lists, the
// details panel, Browse, the help balloons.
#include <algorithm>
#include <climits>

#include "model/job.h"
#include "model/text.h"
#include "hostlib/dialog_templates.h"
#include "platform/screen/dialog.h"
#include "resources/file_dialog_pictures.h"
#include "resources/strings.h"
#include "ui/dialog_base.h"
#include "ui/file_dialog.h"
#include "ui/host_help.h"
#include "ui/message_dialogs.h"
#include "ui/window_placement.h"

namespace wxr {

using namespace screen;

namespace {

constexpr int kDirText = 101, kFiles = 102, kTree = 103, kDrives = 105, kName = 107;
constexpr int kOptions = 300, kBrowse = 301, kShowDescription = 302, kDescription = 777;
// The mark's left edge, plus 2, gives the width of the window while the details panel is closed;
// see setupWindow.
constexpr int kCollapseMark = 1000, kHelpControl = 65527;
constexpr Rgb kHighlight{0, 0, 128};

// The detail controls and the first help text of each.
struct DetailHelp {
    int control;
    int text;
    // When set, the numbers control + 200 and control + 300 lead to the same help text: a press on
    // 405 or 505 finds the entry of 205 and shows text 29604.
    bool onLabelAndFrame;
};
constexpr DetailHelp kDetailHelp[] = {
    {200, 29600, true}, {201, 29601, true}, {202, 29602, true}, {204, 29603, true}, {205, 29604, true},
    {213, 29605, true}, {211, 29606, true}, {212, 29607, true}, {209, 29608, true}, {210, 29609, true},
    {206, 29610, false}, {207, 29611, true}, {208, 29612, true}, {220, 29613, true}, {221, 29613, true},
    {222, 29613, true}, {223, 29613, true}, {203, 29614, false}, {214, 29615, false},
};

// The panel's four lists of several values: 207 and 208 hold the stem widths, 209 and 210 the blue
// value pairs. They get special treatment for clicks and for the focus.
bool IsDetailList(int id) { return id >= 207 && id <= 210; }

// Fills in the first "%s" only; a text without one comes back unchanged.
std::string Replace(std::string text, std::string_view arg) {
    auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, arg);
    return text;
}

// A picture of a strip with its pure blue pixels in the colour behind it.
Picture OnBackground(const Picture& strip, int index, int count, Rgb background) {
    Picture p;
    p.width = strip.width;
    // The strip holds its pictures stacked from top to bottom, all of one height. With 64 rows and
    // a count of 4 each is 16 high, and index 2 starts at row 32. The index must lie in
    // 0..count-1.
    p.height = strip.height / count;
    p.pixels.reserve(static_cast<std::size_t>(p.width * p.height));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Rgb c = strip.at(x, index * p.height + y);
            p.pixels.push_back(c == kTransparentBlue ? background : c);
        }
    return p;
}

// The text whole when it fits the width, else as much of it as fits with an ellipsis.
std::string FitWidth(DrawContext& dc, std::string_view text, int width) {
    if (dc.textWidth(text) <= width) return std::string(text);
    constexpr std::string_view kEllipsis = "\u2026";
    std::size_t n = text.size();
    while (n > 0) {
        do --n;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80);
        std::string cut = std::string(text.substr(0, n)) + std::string(kEllipsis);
        if (dc.textWidth(cut) <= width) return cut;
    }
    return dc.textWidth(kEllipsis) <= width ? std::string(kEllipsis) : std::string();
}

class FileDialog : public DialogBase, private FileDialogPrompts {
public:
    FileDialog(FileDialogRequest& request, bool brief, JobSetup& setup, Diagnostics& status, const DialogTemplate& source,
               std::vector<Drive> drives)
        : DialogBase(nullptr, source),
          model_(request, brief, std::move(drives), *this, &setup, &status),
          setup_(setup),
          drives_(LoadFileDialogPicture("FILEDIALOG_DRIVES")),
          folders_(LoadFileDialogPicture("FILEDIALOG_FOLDERS")) {
        model_.onDirectoryChanged = [this] { clearPanel(); };
    }

protected:
    void setupWindow() override {
        DialogBase::setupWindow();
        Dialog& d = *window();
        model_.open();
        d.setCaption(model_.caption());
        // A typed path may be as long as the system takes one.
        if (Control* name = item(kName)) name->limitText(PATH_MAX - 1);
        if (Control* c = item(kShowDescription)) c->setChecked(1);
        showDrives();
        showLists();
        showName();
        showDescription();
        CenterOnScreen(d);
        if (!model_.brief() && item(kCollapseMark) != nullptr) {
            full_ = d.windowRect();
            Rect r = full_;
            r.w = item(kCollapseMark)->rect().x + 2;
            d.setWindowRect(r);
            CenterOnScreen(d);
            collapsed_ = d.windowRect();
            for (int id : {203, 206, 214})
                if (Control* c = item(id)) c->setProperty("CLICK", 1);
        }
        clearPanel();
        // The name field has the focus, its text selected: typing replaces it.
        if (Control* name = item(kName)) {
            name->focus();
            name->selectText();
        }
        lastFocus_ = kName;
        initResult = 0;
    }

    void onCommand(int id, int code) override {
        switch (id) {
        case kIdOk: ok(); return;
        case kIdCancel: endDialog(kIdCancel); return;
        case kFiles:
        case kTree:
            if (code == lbn::SelChange && id == kFiles) {
                selectFile();
            } else if (code == lbn::DblClk) {
                if (id == kFiles) {
                    if (model_.acceptFile(item(kFiles)->currentSelection())) endDialog(kIdOk);
                } else {
                    model_.activateTreeEntry(item(kTree)->currentSelection());
                    showLists();
                    showDescription();
                }
            } else if (code == lbn::SetFocus) {
                listGotFocus(id);
            } else if (code == lbn::KillFocus) {
                // A list gives up its selection with the focus and remembers it.
                Control* c = item(id);
                (id == kFiles ? filesLost_ : treeLost_) = c->currentSelection();
                c->setCurrentSelection(-1);
            }
            return;
        case kDrives:
            if (code == cbn::SelChange) {
                model_.putPatternIntoName();
                showName();
                changeDrive();
            }
            return;
        case kName:
            if (code == en::SetFocus) lastFocus_ = kName;
            if (code == en::KillFocus) filesLost_ = treeLost_ = -1;   // no re-selection after an edit
            return;
        case kOptions:
            RunImportOptionsDialog(this, setup_);
            return;
        case kBrowse: browse(); return;
        case kShowDescription:
            model_.showDescription = item(kShowDescription)->checked() != 0;
            return;
        default:
            // A detail list that closed gives the focus back to the control recorded last.
            if (IsDetailList(id) && code == cbn::SelChange)
                if (Control* c = item(lastFocus_)) c->focus();
            return;
        }
    }

    bool mouse(Dialog&, Control* c, const MouseEvent& e) override {
        if (c == nullptr || e.kind != MouseKind::Down) return false;
        int id = c->id();
        if (e.button == MouseButton::Left) {
            if (Control* cancel = item(kIdCancel)) cancel->setText("Cancel");
            // These buttons are recorded on the press, the lists and the name field on their focus
            // notices. Together they tell where the focus goes back to after a detail list was
            // used.
            if (id == kIdOk || id == kIdCancel || id == kOptions || id == kBrowse) lastFocus_ = id;
        }
        if (id == kHelpControl && (e.button == MouseButton::Left || e.button == MouseButton::Right)) {
            balloon(30040);
            return true;
        }
        // With no entry or a single one there is nothing to choose, so the press is reported as
        // handled.
        if (IsDetailList(id) && e.button == MouseButton::Left && c->count() < 2) return true;
        if (e.button != MouseButton::Right) return false;
        // From here on only right presses are left. The table is searched by the control's own
        // number and, where the entry allows it, by the two numbers derived from it.
        for (const auto& h : kDetailHelp)
            if (id == h.control || (h.onLabelAndFrame && (id == h.control + 200 || id == h.control + 300))) {
                balloon(h.text);
                return true;
            }
        return false;
    }

    // The row height for the two owner-drawn lists; 0 is returned for other controls. The taller
    // of text line and picture counts, plus 2: a line of 13 and a picture of 16 give 18. Without a
    // strip the text alone decides.
    int measureItem(Dialog& d, Control& c, int) override {
        if (c.id() != kTree && c.id() != kDrives) return 0;
        auto dc = CreateMeasuringContext();
        dc->setFont(d.font());
        const Picture* strip = c.id() == kTree ? folders_ : drives_;
        int pictureHeight = strip ? strip->height / (c.id() == kTree ? kFolderPictures : kDrivePictures) : 0;
        return std::max(dc->lineHeight(), pictureHeight) + 2;
    }

    void drawItem(Dialog& d, DrawItemInfo& info, DrawContext& dc) override {
        if (info.control == nullptr || info.item < 0) return;
        int id = info.control->id();
        if (id != kTree && id != kDrives) return;
        Rgb back = info.selected ? kHighlight : kWhite;
        Rgb text = info.selected ? kWhite : kBlack;
        dc.fillRect(info.rect, back);
        dc.setFont(d.font());
        int lineH = dc.lineHeight();
        Rect r = info.rect;
        if (id == kTree) {
            const auto& tree = model_.tree();
            if (info.item >= static_cast<int>(tree.size())) return;
            const auto& e = tree[static_cast<std::size_t>(info.item)];
            int indent = e.depth * 4 + lineH / 4;
            int x = r.x + indent;
            if (folders_ != nullptr) {
                Picture p = OnBackground(*folders_, e.picture, kFolderPictures, back);
                int py = r.y + (r.h - p.height) / 2;
                if (e.depth > 0) {
                    // Tree lines: down from the entry above, across to the picture.
                    int lx = x - 3, mid = r.y + r.h / 2;
                    bool more = info.item + 1 < static_cast<int>(tree.size()) &&
                                tree[static_cast<std::size_t>(info.item) + 1].depth == e.depth;
                    dc.line(lx, r.y, lx, more ? r.bottom() - 1 : mid, kBlack);
                    dc.line(lx, mid, x - 1, mid, kBlack);
                }
                dc.drawPicture(p, {0, 0, p.width, p.height}, {x, py});
                x += p.width + 3;
            }
            dc.drawText(x, r.y + (r.h - lineH) / 2, e.text, text);
        } else {
            const auto& drives = model_.drives();
            auto index = static_cast<std::size_t>(info.data);
            if (index >= drives.size()) return;
            const Drive& dr = drives[index];
            int x = r.x + 2;
            if (drives_ != nullptr) {
                Picture p = OnBackground(*drives_, static_cast<int>(dr.kind) - 1, kDrivePictures, back);
                dc.drawPicture(p, {0, 0, p.width, p.height}, {x, r.y + (r.h - p.height) / 2});
                x += p.width + 3;
            }
            std::string letter = dr.text.substr(0, 2);
            int widest = 0;
            for (char ch = 'a'; ch <= 'z'; ++ch) widest = std::max(widest, dc.textWidth(std::string(1, ch)));
            int column = widest + dc.textWidth(": ");
            int ty = r.y + (r.h - lineH) / 2;
            dc.drawText(x, ty, letter, text);
            if (dr.text.size() > 3) dc.drawText(x + column, ty, FitWidth(dc, dr.text.substr(3), r.right() - 2 - x - column), text);
        }
        if (info.focused) dc.focusRect(info.rect);
    }

private:
    // --- the prompts of the model ---------------------------------------------------
    void showMessage(int id, std::string_view arg) override {
        std::string text(LoadString(id, setup_.language));
        ShowMessageDialog(this, "D_SIMPLE", Replace(text, ArgumentThatFits(text, arg, MessageDialog::kTextChars)));
    }
    bool askRetryDrive(std::string_view letterColon) override {
        const Language language = setup_.language;
        return AskQuestion(this, "YES_NO", "Retry", "Cancel",
                           Replace(std::string(LoadString(str::CannotReadDrive, language)), letterColon),
                           TextOrId::Id(4427, language)) == 1;
    }

    // --- showing the model ----------------------------------------------------------
    void showName() {
        if (Control* c = item(kName)) c->setText(model_.nameField);
    }
    void showDescription() {
        if (Control* c = item(kDescription)) c->setText(model_.description());
    }
    void showDrives() {
        Control* c = item(kDrives);
        if (c == nullptr) return;
        c->resetContent();
        const auto& drives = model_.drives();
        for (std::size_t i = 0; i < drives.size(); ++i) c->addString(drives[i].text, static_cast<std::intptr_t>(i));
        c->setCurrentSelection(model_.currentDrive());
    }
    void showLists() {
        if (Control* dir = item(kDirText)) {
            auto dc = CreateMeasuringContext();
            dc->setFont(window()->font());
            int room = dir->rect().w;
            dir->setText(ShortenDirectory(model_.currentDirectory(),
                                          [&](std::string_view s) { return dc->textWidth(s) <= room; }));
        }
        // Refilled lists have nothing to take back when the focus returns: the lines
        // they had are gone.
        filesLost_ = treeLost_ = -1;
        if (Control* tree = item(kTree)) {
            tree->resetContent();
            for (const auto& e : model_.tree()) tree->addString(e.text);
            tree->setCurrentSelection(model_.currentTreeEntry());
        }
        if (Control* files = item(kFiles)) {
            files->resetContent();
            for (const auto& f : model_.files()) files->addString(f);
        }
        if (Control* drives = item(kDrives)) drives->setCurrentSelection(model_.currentDrive());
    }

    // The model's details are emptied first, as showPanel copies whatever the model holds at that
    // moment.
    void clearPanel() {
        model_.clearDetails();
        showPanel();
    }
    // Copies the model's details into the controls. A control that the template lacks is passed
    // over, so the same code serves templates with and without the panel.
    void showPanel() {
        const FontDetails& d = model_.details();
        auto text = [&](int id, const std::string& s) {
            if (Control* c = item(id)) c->setText(s);
        };
        text(200, d.fontName);
        text(201, d.weight);
        text(202, d.italicAngle);
        text(204, d.version);
        text(205, d.uniqueId);
        text(211, d.blueScale);
        text(212, d.blueShift);
        text(213, d.blueFuzz);
        for (int k = 0; k < 4; ++k) text(220 + k, d.bbox[static_cast<std::size_t>(k)]);
        auto box = [&](int id, bool on) {
            if (Control* c = item(id)) c->setChecked(on ? 1 : 0);
        };
        box(203, d.fixedPitch);
        box(206, d.forceBold);
        box(214, d.standardEncoding);
        auto list = [&](int id, const std::vector<std::string>& values) {
            Control* c = item(id);
            if (c == nullptr) return;
            c->resetContent();
            for (const auto& v : values) c->addString(v);
            // The first value is selected so that the closed list shows it; an empty list has
            // nothing to select.
            if (!values.empty()) c->setCurrentSelection(0);
        };
        list(207, d.stdHW);
        list(208, d.stdVW);
        list(209, d.blueValues);
        list(210, d.otherBlues);
    }

    // --- events -----------------------------------------------------------------------
    void selectFile() {
        Control* files = item(kFiles);
        int sel = files->currentSelection();
        if (sel < 0) return;
        // Read once and kept: redrawing is switched off and on again under the same condition,
        // even if the model's state were to change in between. The early return above comes before
        // the switch, so redrawing is never left off.
        bool details = model_.detailsOpen();
        if (details) window()->setRedraw(false);
        model_.selectFile(sel);
        showName();
        showDescription();
        if (details) {
            showPanel();
            window()->setRedraw(true);
            // Gives the focus back to the file list, so that the arrow keys can go on to the next
            // file.
            files->focus();
        }
    }

    void changeDrive() {
        Control* c = item(kDrives);
        int sel = c->currentSelection();
        // The model wants its own drive index, not the row. showLists then selects the model's
        // current drive, so if the model stays on the old drive the list returns to it.
        if (sel >= 0) model_.changeDrive(static_cast<int>(c->itemData(sel)));
        showLists();
        showDescription();
    }

    // Hands the model what OK depends on: which list has the focus, the typed name and the two
    // selections, with -1 for none. The model answers whether the dialog closes. If not,
    // everything is shown again, since accept() may have changed the directory or the name.
    void ok() {
        FileDialogModel::Focus focus = FileDialogModel::Focus::Other;
        if (Control* t = item(kTree); t && t->hasFocus()) focus = FileDialogModel::Focus::Tree;
        if (Control* dr = item(kDrives); dr && dr->hasFocus()) focus = FileDialogModel::Focus::Drives;
        if (Control* name = item(kName)) {
            // The typed text must reach the model before accept() reads it; otherwise the older
            // name would be used and written back by showName.
            model_.nameField = name->text();
            name->selectText();
        }
        int treeSel = item(kTree) ? item(kTree)->currentSelection() : -1;
        int driveSel = -1;
        if (Control* dr = item(kDrives); dr && dr->currentSelection() >= 0)
            driveSel = static_cast<int>(dr->itemData(dr->currentSelection()));
        bool closes = model_.accept(focus, treeSel, driveSel);
        if (closes) {
            endDialog(kIdOk);
            return;
        }
        showLists();
        showName();
        showDescription();
        // Only when neither the tree nor the drive list had the focus does it go to the name
        // field; a user moving through directories by keyboard stays in the list.
        if (Control* name = item(kName); name && focus == FileDialogModel::Focus::Other) {
            name->focus();
            name->selectText();
        }
    }

    void browse() {
        Dialog& d = *window();
        // The state is toggled first and tested below. The panel is emptied in both directions, so
        // it opens without values of an earlier file.
        model_.toggleDetails();
        clearPanel();
        showName();
        showDescription();
        Control* b = item(kBrowse);
        if (model_.detailsOpen()) {
            d.setWindowRect(full_);
            if (b) b->setText("Browse <<");
        } else {
            // Only the width and the horizontal position come from the narrow rectangle; top and
            // height are those of the full window.
            d.setWindowRect({collapsed_.x, full_.y, collapsed_.w, full_.h});
            if (b) b->setText("Browse >>");
        }
    }

    void listGotFocus(int id) {
        lastFocus_ = id;
        int& lost = id == kFiles ? filesLost_ : treeLost_;
        Control* c = item(id);
        bool again = lost >= 0 && lost < c->count() && c->currentSelection() < 0;
        if (again) c->setCurrentSelection(lost);
        lost = -1;
        // The file taken back is the chosen one again: the name field, the description
        // and the details follow it as after a click.
        if (again && id == kFiles) selectFile();
        if (id == kTree) {
            model_.putPatternIntoName();
            showName();
        }
    }

    void balloon(int text) {
        ShowHostHelp(*this, text);
    }

    FileDialogModel model_;
    JobSetup& setup_;
    // Either strip may be null; the entries are then drawn as text alone.
    const Picture* drives_;
    const Picture* folders_;
    Rect full_, collapsed_;
    // The control that gets the focus back when a choice was made in one of the detail lists.
    int lastFocus_ = kName;
    int filesLost_ = -1, treeLost_ = -1;   // the selections the lists had when they lost the focus
};

}  // namespace

int RunFileDialog(FileDialogRequest& request, bool brief, JobSetup& setup, Diagnostics& status) {
    if (!ScreenAvailable()) return kIdCancel;
    return RunFileDialog(request, brief, setup, status, ReadDriveTable());
}

int RunFileDialog(FileDialogRequest& request, bool brief, JobSetup& setup, Diagnostics& status,
                  std::vector<Drive> drives) {
    if (!ScreenAvailable()) return kIdCancel;
    const DialogTemplate* t = FindLibraryDialogTemplate(request.templateName);
    FileDialog dialog(request, brief, setup, status, t != nullptr ? *t : DialogTemplate{}, std::move(drives));
    return RunLibraryDialog(dialog) == kIdOk ? kIdOk : kIdCancel;
}

}  // namespace wxr
