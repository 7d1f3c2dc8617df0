// The import options dialog's rules.
#include "ui/import_options_model.h"

#include "platform/profile.h"

namespace wxr {

// Translates between the dialog's controls and the option block by way of two tables that pair a
// control id with a place in the block. OptionControls keeps its arrays in table order, so index i
// means the same control in the tables and in the state. The button groups are ranges of table
// positions, not of control ids. Saving turns each group into one word and each check box into yes
// or no.
const std::array<OptionButton, 11> kOptionButtons = {{
    {optctl::PasteSubrs, opt::PasteSubrs},
    {optctl::PasteComposites, opt::PasteComposites},
    {optctl::Connections, opt::Connections},
    {optctl::SkipEmptyChars, opt::SkipEmptyChars},
    {optctl::HintRead, opt::HintRead},
    {optctl::HintIgnore, opt::HintIgnore},
    {optctl::HintPaste, opt::HintPaste},
    {optctl::HintDrop, opt::HintDrop},
    {optctl::KernAfm, opt::KernAfm},
    {optctl::KernPfm, opt::KernPfm},
    {optctl::KernNone, opt::KernNone},
}};

const std::array<OptionField, 3> kOptionFields = {{
    {optctl::AfmPath, opt::AfmPath},
    {optctl::InfPath, opt::InfPath},
    {optctl::PfmPath, opt::PfmPath},
}};

namespace {

int IndexOf(int control) {
    for (std::size_t i = 0; i < kOptionButtons.size(); ++i)
        if (kOptionButtons[i].control == control) return static_cast<int>(i);
    return -1;
}

// The group of a button: [first, last) in kOptionButtons; a check box is its own group.
std::pair<int, int> GroupOf(int index) {
    // These bounds repeat the row order of kOptionButtons, so moving or adding a row means
    // changing them too. HintPaste, control 302, sits at index 6 and gives {4, 8}.
    if (index >= 4 && index < 8) return {4, 8};
    if (index >= 8) return {8, 11};
    return {index, index + 1};
}

}  // namespace

// An id that is not in the button table reads as off.
bool OptionControls::isOn(int control) const {
    int i = IndexOf(control);
    return i >= 0 && on[static_cast<std::size_t>(i)];
}

void OptionControls::setOn(int control, bool value) {
    int i = IndexOf(control);
    if (i < 0) return;
    auto [first, last] = GroupOf(i);
    // Only switching on touches the rest of the group; switching off clears the one button and can
    // leave its group with none on. For control 402, index 9, the loop clears 8 to 10, so the
    // button's own value has to be set after it.
    if (value && last - first > 1)
        for (int k = first; k < last; ++k) on[static_cast<std::size_t>(k)] = false;
    on[static_cast<std::size_t>(i)] = value;
}

// An unknown id yields the first list, the AFM path, so a write through the result with a wrong id
// overwrites that path.
std::string& OptionControls::list(int control) {
    for (std::size_t i = 0; i < kOptionFields.size(); ++i)
        if (kOptionFields[i].control == control) return lists[i];
    return lists[0];
}

OptionControls ControlsFromOptions(const ImportOptions& o) {
    OptionControls c;
    for (std::size_t i = 0; i < kOptionButtons.size(); ++i) c.on[i] = o.flag(kOptionButtons[i].byte);
    for (std::size_t i = 0; i < kOptionFields.size(); ++i) c.lists[i] = o.list(kOptionFields[i].offset);
    return c;
}

void CopyControlsToOptions(const OptionControls& c, ImportOptions& o) {
    for (std::size_t i = 0; i < kOptionButtons.size(); ++i) o.set(kOptionButtons[i].byte, c.on[i]);
    for (std::size_t i = 0; i < kOptionFields.size(); ++i) o.setList(kOptionFields[i].offset, c.lists[i]);
}

bool SaveOptionsToProfile(const ImportOptions& o, const OptionControls& c, Profile& profile) {
    std::string_view hint;
    // The first flag found on decides the word: with both Read and Paste on, "Read" is written.
    // With none on, the value passed is empty.
    if (o.flag(opt::HintRead)) hint = "Read";
    else if (o.flag(opt::HintIgnore)) hint = "Ignore";
    else if (o.flag(opt::HintPaste)) hint = "Paste";
    else if (o.flag(opt::HintDrop)) hint = "Drop";
    std::string_view kern;
    if (o.flag(opt::KernAfm)) kern = "AFM";
    else if (o.flag(opt::KernPfm)) kern = "PFM";
    else if (o.flag(opt::KernNone)) kern = "None";
    const auto yesNo = [&](std::size_t byte) { return std::string(o.flag(byte) ? "yes" : "no"); };
    // list() is not const, so the lookups by control id need a copy of c.
    OptionControls fields = c;
    // One Save is one rewrite of the file, whatever other programs write meanwhile.
    return profile.WriteStrings("Type1Import", {{"HintReplace", std::string(hint)},
                                                {"Kerning", std::string(kern)},
                                                {"PasteSubrs", yesNo(opt::PasteSubrs)},
                                                {"PasteComposites", yesNo(opt::PasteComposites)},
                                                {"Connections", yesNo(opt::Connections)},
                                                {"SkipEmptyChars", yesNo(opt::SkipEmptyChars)},
                                                {"AFMPath", fields.list(optctl::AfmPath)},
                                                {"INFPath", fields.list(optctl::InfPath)},
                                                {"PFMPath", fields.list(optctl::PfmPath)}});
}

// Every flag of both groups is written, so an earlier choice cannot stay on beside the default: a
// set HintPaste goes to 0 as HintRead goes to 1.
void SetOptionDefaults(ImportOptions& o) {
    o.bytes[opt::PasteSubrs] = 0;
    o.bytes[opt::PasteComposites] = 1;
    o.bytes[opt::Connections] = 1;
    o.bytes[opt::SkipEmptyChars] = 1;
    o.bytes[opt::HintRead] = 1;
    o.bytes[opt::HintIgnore] = o.bytes[opt::HintPaste] = o.bytes[opt::HintDrop] = 0;
    o.bytes[opt::KernAfm] = 1;
    o.bytes[opt::KernPfm] = o.bytes[opt::KernNone] = 0;
}

// The dialog opens no balloon on 0, which is what the group buttons and the directory fields give.
int OptionHelpText(int control) {
    switch (control) {
    case 191: return 29896;
    case 192: return 29898;
    case 1000: return 29899;
    case optctl::PasteSubrs: return 29890;
    case optctl::PasteComposites: return 29892;
    case optctl::Connections: return 29895;
    case optctl::SkipEmptyChars: return 29891;
    case optctl::Save: return 29850;
    case optctl::Defaults: return 29851;
    case 65527: return 30040;
    default: return 0;
    }
}

}  // namespace wxr
