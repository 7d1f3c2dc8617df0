/*
 * Turns a dialog template into a living window with the filter's look and carries its events until
 * it closes. The constructors keep a prepared copy of the template; create and execute both go
 * through make, which hands this object to CreateDialog as the handler. During creation initDialog
 * sets live_ and runs setupWindow, which dresses the controls, so a derived set-up can already use
 * item(). window_ owns the window, while live_ is the pointer the other methods test and use;
 * destroy clears both. Painting, colours and help requests then arrive through the handler
 * methods.
 */
#include "ui/dialog_base.h"

#include <charconv>
#include <cctype>
#include <cstdio>

#include "model/text.h"
#include "platform/files.h"
#include "resources/dialog_templates.h"
#include "resources/strings.h"
#include "ui/custom_controls.h"

namespace wxr {

using namespace screen;

namespace {

constexpr int kSizingFrame = 4;          // width of a sizing frame, in pixels
// One range for all the fields that setupWindow pairs with arrows; a step that would leave it does
// not change the field.
constexpr double kSpinLow = -10000, kSpinHigh = 10000;

// One opener for the whole program, built at first use, so it can be set or called before main
// starts. It is returned by reference because SetHelpOpener replaces it in place.
std::function<void(const std::string&, std::uint16_t)>& HelpOpener() {
    static std::function<void(const std::string&, std::uint16_t)> opener =
        [](const std::string& file, std::uint16_t topic) {
            // The old help viewer has no counterpart here: the request is named.
            std::fprintf(stderr, "wxr: help %s, topic %u\n", file.c_str(), static_cast<unsigned>(topic));
        };
    return opener;
}

// The edges of the panels, drawn by the dialog's face.
void DrawPanelEdge(DrawContext& dc, Rect r, int kind) {
    // The last column and row inside the rectangle, so that the lines stay within the panel.
    int l = r.x, t = r.y, rt = r.right() - 1, b = r.bottom() - 1;
    if (r.w <= 0 || r.h <= 0) return;
    switch (kind) {
    case 1:   // raised
    case 2: { // sunken
        // Both kinds draw the same four lines with the colours swapped: raised has white at the
        // top and left, sunken has it at the bottom and right.
        Rgb light = kind == 1 ? kWhite : kGrey, dark = kind == 1 ? kGrey : kWhite;
        dc.line(l, t, rt, t, light);
        dc.line(l, t, l, b, light);
        dc.line(rt, t, rt, b, dark);
        dc.line(l, b, rt, b, dark);
        break;
    }
    case 3:   // etched: a white frame one pixel right and down of a grey one
        // Each frame is one pixel smaller than r, so the pair fills r exactly: at width 10, white
        // spans columns 1 to 9 and grey 0 to 8. Grey comes second and wins where the two cross.
        dc.frameRect({r.x + 1, r.y + 1, r.w - 1, r.h - 1}, kWhite);
        dc.frameRect({r.x, r.y, r.w - 1, r.h - 1}, kGrey);
        break;
    default:
        dc.frameRect(r, kBlack);
        break;
    }
}

// Button kinds without a custom look draw nothing in the filter's dialogs.
class BlankButton : public ControlBehavior {
public:
    void paint(Control&, DrawContext&) override {}
};

}  // namespace

DialogTemplate PrepareDialogTemplate(const DialogTemplate& original) {
    DialogTemplate t = original;
    if (t.className.empty()) t.className = kGxwDialogClass;
    // The three font values are set together: a template with the flag and size 8 but no font name
    // becomes System at 10, not at 8.
    if (!(t.style & ds::SetFont) || t.fontName.empty()) {
        t.style |= ds::SetFont;
        t.fontName = "System";
        t.pointSize = 10;
    }
    return t;
}

// An unknown name gives a template with neither name nor items, the pair that make tests to mark
// the dialog failed.
DialogTemplate LoadDialogTemplate(std::string_view name) {
    const DialogTemplate* t = FindOwnDialogTemplate(name);
    if (t == nullptr) return {};
    return PrepareDialogTemplate(*t);
}

void SetHelpOpener(std::function<void(const std::string&, std::uint16_t)> opener) {
    HelpOpener() = std::move(opener);
}

void OpenHelpTopic(std::uint16_t topic) {
    std::string file = ProgramDirectory() + "/gxw.hlp";
    // An empty function is a valid opener: the request is then dropped.
    if (HelpOpener()) HelpOpener()(file, topic);
}

DialogBase::DialogBase(DialogBase* parent, std::string_view templateName)
    : parent_(parent), template_(LoadDialogTemplate(templateName)) {}

DialogBase::DialogBase(DialogBase* parent, const DialogTemplate& source)
    : parent_(parent), template_(PrepareDialogTemplate(source)) {}

// The window has to go while the members still exist, since it was made with this object as its
// handler. Derived parts are gone by now, so a call arriving here reaches the base versions.
DialogBase::~DialogBase() { destroy(); }

bool DialogBase::make() {
    failed_ = false;
    RegisterDialogClasses();
    if (template_.name.empty() && template_.items.empty()) {
        failed_ = true;
        return false;
    }
    window_ = CreateDialog(template_, *this);
    // initDialog may have set live_ during creation; taking it from window_ again also resets it
    // to null when the creation failed.
    live_ = window_.get();
    if (!window_) failed_ = true;
    return !failed_;
}

bool DialogBase::create() {
    // With modal_ false the default onCommand ignores OK and Cancel; a modeless dialog is closed
    // through destroy.
    modal_ = false;
    return make();
}

int DialogBase::execute() {
    modal_ = true;
    // The program is ending or cancelling (a stop signal, its host gone): no new dialog
    // waits for the person; it answers as its close box would.
    if (ModalStopRequested()) return kIdCancel;
    if (!make()) return kIdCancel;
    int result = window_->runModal();
    // The window is gone when execute returns, so whatever is wanted from the controls must be
    // copied out while the dialog still runs.
    destroy();
    return result;
}

void DialogBase::destroy() {
    // Cleared first, so that window() and item() already answer null to anything called while the
    // window is being torn down.
    live_ = nullptr;
    window_.reset();
}

void DialogBase::endDialog(int result) {
    if (live_) live_->endDialog(result);
}

bool DialogBase::isGxw() const { return SameNoCase(template_.className, kGxwDialogClass); }

bool DialogBase::initDialog(Dialog& d) {
    live_ = &d;
    // Set before setupWindow so that a derived set-up can put 0 here and make the initialisation
    // answer false.
    initResult = 1;
    setupWindow();
    return initResult != 0;
}

void DialogBase::setupWindow() {
    Dialog& d = *live_;
    // The frame control sets the smallest width the window can be given.
    if (Control* frame = d.item(kFrameControl)) {
        Rect f = frame->rect();
        // A frame whose right edge is at 300 gives a smallest width of 304.
        d.setMinimumSize(f.right() + kSizingFrame, 0);
    }
    std::vector<Control*> all = d.controls();
    for (Control* c : all) {
        bool field = c->isClass(kEditClass) || c->isClass(kComboBoxClass);
        // Field 120 is paired with control 1120. Ids from 1000 up are not taken as fields, which
        // keeps the arrow controls out of the pairing.
        if (field && c->id() < 1000) {
            if (Control* arrows = d.item(c->id() + 1000))
                arrows->attach(std::make_unique<SpinButton>(c->id(), kSpinLow, kSpinHigh));
        }
    }
    for (Control* c : all) {
        if (!c->isClass(kButtonClass) || c->id() >= 5000) continue;
        // The arrows may sit on a button control; without this test the loop would replace the
        // spin behaviour just attached with a button look. The spin loop therefore has to run
        // first.
        if (dynamic_cast<SpinButton*>(c->behavior()) != nullptr) continue;
        std::uint32_t kind = c->style() & bs::KindMask;
        if (kind == bs::PushButton || kind == bs::DefPushButton) c->attach(std::make_unique<PlateButton>());
        else if (kind == bs::CheckBox || kind == bs::AutoCheckBox) c->attach(std::make_unique<PictureCheckBox>());
        else if (kind == bs::RadioButton || kind == bs::AutoRadioButton)
            c->attach(std::make_unique<PictureRadioButton>());
        else if (isGxw() && kind != bs::OwnerDraw)
            c->attach(std::make_unique<BlankButton>());   // the dialog's face shows through
    }
    // Hidden control 65534: "n" or "n,h": hint string n, help context h.
    if (Control* h = d.item(kHintControl)) {
        // Fifteen characters are enough for the longest valid text, "65535,65535", which has
        // eleven.
        std::string text = CutChars(h->text(), 15);
        std::string_view s = text;
        std::string_view first = s.substr(0, s.find(','));
        std::uint32_t n = 0, topic = 0;
        auto [p, ec] = std::from_chars(first.data(), first.data() + first.size(), n);
        // The number must fill its whole part: "12 " and an empty part both fail.
        bool ok = ec == std::errc() && p == first.data() + first.size() && n <= 0xFFFF;
        bool hasTopic = first.size() < s.size();
        if (ok && hasTopic) {
            std::string_view second = s.substr(first.size() + 1);
            auto [q, ec2] = std::from_chars(second.data(), second.data() + second.size(), topic);
            // A bad second part voids the first too: "12,x" leaves hint and helpContext as they
            // were, while "12,7" sets string 12 and topic 7.
            ok = ec2 == std::errc() && q == second.data() + second.size() && topic <= 0xFFFF;
        }
        if (ok) {
            // Number 0 clears the hint, but topic 0 leaves helpContext alone, so "0,65535" means
            // no hint and no help.
            hint = n != 0 ? CutChars(LoadString(static_cast<int>(n)), 120) : std::string();
            if (hasTopic && topic != 0) helpContext = static_cast<std::uint16_t>(topic);
        }
    }
}

void DialogBase::command(Dialog& d, int id, int code) {
    (void)d;
    onCommand(id, code);
}

void DialogBase::onCommand(int id, int code) {
    (void)code;
    if (id == kIdOk || id == kIdCancel) {
        if (modal_) endDialog(id);
    }
}

void DialogBase::eraseBackground(Dialog& d, DrawContext& dc) {
    if (!isGxw()) {
        DialogHandler::eraseBackground(d, dc);
        return;
    }
    dc.fillRect({0, 0, dc.width(), dc.height()}, kLightGrey);
    for (Control* c : d.controls()) {
        bool up = c->isClass("UpPlate"), down = c->isClass("DownPlate");
        if ((!up && !down) || !c->visible()) continue;
        int number = static_cast<int>(c->style() & 0xFF);
        // 0 and 6 mean the edge that goes with the class; other numbers override it, so an UpPlate
        // with number 2 is drawn sunken.
        int kind = number == 0 || number == 6 ? (up ? 1 : 2) : number;
        DrawPanelEdge(dc, c->rect(), kind);
    }
}

ControlColors DialogBase::controlColors(Dialog& d, Control& c) {
    if (!isGxw()) return DialogHandler::controlColors(d, c);
    ControlColors colors;
    colors.text = c.enabled() ? kBlack : kGrey;
    if (c.isClass(kEditClass) || c.isClass(kListBoxClass) || c.isClass(kComboBoxClass)) colors.background = kWhite;
    else colors.background = kLightGrey;
    return colors;
}

void DialogBase::helpRequest(Dialog& d) {
    (void)d;
    handleHelpRequest(this);
}

void DialogBase::handleHelpRequest(DialogBase* from) {
    (void)from;
    // 65535 ends the search here, without asking the parent. 0 passes the request up, where the
    // parent applies the same tests to its own helpContext.
    if (helpContext == kNoHelp) return;
    if (helpContext != 0) {
        OpenHelpTopic(helpContext);
        return;
    }
    // Ask the owner: the parent dialog when there is one; the main window answers
    // none of them.
    if (parent_ != nullptr) parent_->handleHelpRequest(this);
}

void DialogBase::centreOnScreen() {
    if (!live_) return;
    Rect s = ScreenRect(), w = live_->windowRect();
    // A window 900 wide on a screen 800 wide would start at -50; the clamp keeps its left and top
    // edges on the screen.
    int x = std::max(0, (s.w - w.w) / 2), y = std::max(0, (s.h - w.h) / 2);
    live_->setWindowRect({x, y, w.w, w.h});
}

}  // namespace wxr
