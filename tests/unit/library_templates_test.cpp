// The host library's dialog templates hold every control the dialogs rely on, and the
// file dialog's picture strips have the pictures it cuts out of them.
#include <gtest/gtest.h>

#include <set>

#include "hostlib/dialog_templates.h"
#include "resources/file_dialog_pictures.h"

namespace wxr {
namespace {

// The tests fetch dialog templates and picture strips by name and hold them to what the dialogs
// need. For templates that means the listed ids are present, ids are not repeated, controls stay
// inside the dialog, and the details panel lies to the right of control 1000. For pictures, each
// strip is cut into equal heights and the pixels of each part are counted as transparent blue or
// as ink.
TEST(LibraryTemplates, ControlsTheDialogsRelyOn) {
    std::vector<int> left = {1, 2, 101, 102, 103, 105, 107, 302, 777, 1000, 65527};
    std::vector<int> panel = {200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212,
                              213, 214, 220, 221, 222, 223};
    std::vector<int> options = {1, 2, 888, 889, 201, 206, 203, 204, 301, 302, 303, 304, 401, 402, 403,
                                501, 502, 503, 191, 192, 1000, 65527};
    struct Case {
        const char* name;
        std::vector<int> ids;
    };
    // The full form is the brief form's ids plus 300, 301 and the panel, so a control added to
    // left is required in both forms.
    std::vector<int> full = left;
    full.insert(full.end(), {300, 301});
    full.insert(full.end(), panel.begin(), panel.end());
    for (const Case& c : {Case{"I_T1", full}, Case{"I_T1_B", left}, Case{"IMPORT_OPTIONS", options}}) {
        SCOPED_TRACE(c.name);
        const screen::DialogTemplate* t = FindLibraryDialogTemplate(c.name);
        ASSERT_NE(t, nullptr);
        // Ids are looked up as unsigned 16-bit values: 65527 fits, where a signed 16-bit type
        // could not hold it.
        for (int id : c.ids) EXPECT_NE(t->item(static_cast<std::uint16_t>(id)), nullptr) << id;
        std::set<int> seen;
        for (const auto& i : t->items) {
            // Several items may share 0xFFFF, so it is left out of the search for duplicates.
            // 65527 is 0xFFF7 and is still checked.
            if (i.id != 0xFFFF) {
                EXPECT_TRUE(seen.insert(i.id).second) << "twice: " << i.id;
            }
            EXPECT_LE(i.x + i.cx, t->cx) << i.id;   // inside the dialog
            // A combo box's height in a template includes its dropped list, which may reach below
            // the dialog.
            if (i.className != "combobox") {
                EXPECT_LE(i.y + i.cy, t->cy) << i.id;
            }
        }
    }
    // The same pointer is expected, so upper and lower case must lead to one template and not to
    // two equal ones.
    EXPECT_EQ(FindLibraryDialogTemplate("i_t1"), FindLibraryDialogTemplate("I_T1"));
    EXPECT_EQ(FindLibraryDialogTemplate("NO_SUCH"), nullptr);
    // The brief form has no details panel and no Browse.
    const screen::DialogTemplate* brief = FindLibraryDialogTemplate("I_T1_B");
    for (int id : {301, 200, 209}) EXPECT_EQ(brief->item(static_cast<std::uint16_t>(id)), nullptr) << id;
    // The collapsed full form ends at the left edge of control 1000: the panel lies right of it.
    const screen::DialogTemplate* t = FindLibraryDialogTemplate("I_T1");
    int edge = t->item(1000)->x;
    for (int id : panel) EXPECT_GE(t->item(static_cast<std::uint16_t>(id))->x, edge) << id;
    for (int id : left) {
        const screen::DialogItem* i = t->item(static_cast<std::uint16_t>(id));
        // Control 1000 begins at the edge itself, so its right side has to lie beyond it.
        if (id != 1000) {
            EXPECT_LE(i->x + i->cx, edge) << id;
        }
    }
}

TEST(FileDialogPictures, StripsOfStackedPicturesWithATransparentBlue) {
    struct Case {
        const char* name;
        int pictures;
    };
    for (Case c : {Case{"FILEDIALOG_DRIVES", kDrivePictures}, Case{"FILEDIALOG_FOLDERS", kFolderPictures}}) {
        SCOPED_TRACE(c.name);
        const screen::Picture* p = LoadFileDialogPicture(c.name);
        ASSERT_NE(p, nullptr);
        // A remainder would shift the cuts, and the counts below would then mix rows of
        // neighbouring pictures.
        ASSERT_EQ(p->height % c.pictures, 0);
        int h = p->height / c.pictures;
        EXPECT_GE(h, 10);
        for (int k = 0; k < c.pictures; ++k) {
            int blue = 0, ink = 0;
            for (int y = k * h; y < (k + 1) * h; ++y)
                for (int x = 0; x < p->width; ++x) {
                    screen::Rgb px = p->at(x, y);
                    EXPECT_FALSE(px == (screen::Rgb{255, 0, 255})) << "unknown colour at " << x << "," << y;
                    (px == kTransparentBlue ? blue : ink) += 1;
                }
            // Counting for each picture catches one blank part in an otherwise good strip: it
            // needs some blue and more than 20 other pixels.
            EXPECT_GT(blue, 0) << "picture " << k;
            EXPECT_GT(ink, 20) << "picture " << k;
        }
    }
    EXPECT_EQ(LoadFileDialogPicture("filedialog_drives"), LoadFileDialogPicture("FILEDIALOG_DRIVES"));
    EXPECT_EQ(LoadFileDialogPicture("BMP_CHECKBOX"), nullptr);
}

}  // namespace
}  // namespace wxr
