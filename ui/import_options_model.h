// The import options dialog without its window: the state of its eleven on-off
// buttons and three fields, taken from and copied into the option block, Save into
// gxw.ini, Defaults, and the help texts of its controls.
#pragma once

#include <array>
#include <string>

#include "model/import_options.h"

namespace wxr {

class Profile;

namespace optctl {
constexpr int PasteSubrs = 201, PasteComposites = 206, Connections = 203, SkipEmptyChars = 204;
constexpr int HintRead = 301, HintIgnore = 303, HintPaste = 302, HintDrop = 304;
constexpr int KernAfm = 401, KernPfm = 402, KernNone = 403;
constexpr int AfmPath = 501, InfPath = 502, PfmPath = 503;
constexpr int Ok = 1, Save = 888, Defaults = 889;
}  // namespace optctl

struct OptionButton {
    int control;
    std::size_t byte;   // its byte in the option block
};
// The eleven on-off buttons in template order: four check boxes, the hint group, the kerning group.
extern const std::array<OptionButton, 11> kOptionButtons;

struct OptionField {
    int control;
    std::size_t offset;   // its directory list in the option block
};
extern const std::array<OptionField, 3> kOptionFields;

// What the controls show.
struct OptionControls {
    std::array<bool, 11> on{};            // in the order of kOptionButtons
    std::array<std::string, 3> lists;     // in the order of kOptionFields

    bool isOn(int control) const;
    void setOn(int control, bool value);  // a button of a group switches the others of it off
    std::string& list(int control);
};

OptionControls ControlsFromOptions(const ImportOptions& options);
// Each button's state into its byte as 0 or 1, each field (at most 160 characters) into its list.
void CopyControlsToOptions(const OptionControls& controls, ImportOptions& options);
// The choices written to section "Type1Import"; false when the HintReplace or
// Kerning write failed (the rest is then not written).
bool SaveOptionsToProfile(const ImportOptions& options, const OptionControls& controls, Profile& profile);
// The built-in values of the flags and the two groups; the directory lists stay.
void SetOptionDefaults(ImportOptions& options);
// The help text of a control of the dialog, 0 when it has none.
int OptionHelpText(int control);

}  // namespace wxr
