// Weak stand-ins for functions of other stages that the charstring conversion calls,
// so that every program links while those stages are being written. A real
// definition anywhere in the core replaces its stand-in.
#include <string>

#include "app/import_options.h"
#include "app/job.h"
#include "fontprog/encoding.h"
#include "fontprog/font_stream.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "platform/profile.h"
#include "ui/progress.h"

#define WXR_STAND_IN __attribute__((weak))

namespace wxr {

WXR_STAND_IN HintMode ImportOptions::hintMode() const {
    if (flag(opt::HintRead)) return HintMode::Read;
    if (flag(opt::HintIgnore)) return HintMode::Ignore;
    if (flag(opt::HintPaste)) return HintMode::Paste;
    if (flag(opt::HintDrop)) return HintMode::Drop;
    return HintMode::Read;
}

WXR_STAND_IN int LookupGlyphSlot(ImportJob& job, std::string_view name) {
    if (!job.glyphNames || name.empty()) return -1;
    NameTable& t = *job.glyphNames;
    for (int i = 0; i < kNameSlots; ++i)
        if (t[static_cast<std::size_t>(i)].view() == name) return i;
    for (int i = 256; i < kNameSlots; ++i)
        if (t[static_cast<std::size_t>(i)].empty()) {
            t[static_cast<std::size_t>(i)].assign(name);
            return i;
        }
    return -1;
}

WXR_STAND_IN std::string StandardName(const ImportJob& job, int code) {
    if (!job.standardEncoding || code < 0 || code >= kNameSlots) return {};
    std::string s((*job.standardEncoding)[static_cast<std::size_t>(code)].view());
    if (!s.empty()) s.push_back('\0');
    return s;
}

WXR_STAND_IN bool Profile::ReadBool(std::string_view, std::string_view, bool dflt) const { return dflt; }
WXR_STAND_IN void Complain(ImportJob& job, bool ok, std::string_view text) {
    if (!ok && job.StrictLevel > 0) job.SetError(8500, text);
}
WXR_STAND_IN std::uint8_t GetByte(ImportJob&) { return 0; }
WXR_STAND_IN std::size_t GetBytes(ImportJob&, std::uint8_t*, std::size_t) { return 0; }
WXR_STAND_IN bool StreamDone(const ImportJob&) { return true; }
WXR_STAND_IN std::string_view ReadToken(ImportJob& job) { return job.tok.token.view(); }
WXR_STAND_IN bool TokenIsInteger(const ImportJob& job) { return job.tok.tokenClass == tc::Integer; }
WXR_STAND_IN bool TokenIsNumber(const ImportJob& job) {
    return job.tok.tokenClass == tc::Integer || job.tok.tokenClass == tc::Real;
}
WXR_STAND_IN void SkipUntil(ImportJob&, std::string_view) {}
WXR_STAND_IN std::int16_t ReadInteger(ImportJob&) { return 0; }
WXR_STAND_IN std::string_view SynonymWord(std::string_view word) {
    auto b = word.find(' ');
    return b == std::string_view::npos ? word : word.substr(b + 1);
}
WXR_STAND_IN void SetProgressNumber(ImportJob&, ProgressControl, long) {}
WXR_STAND_IN void SetProgressText(ImportJob&, ProgressControl, std::string_view) {}
WXR_STAND_IN bool PollProgress(ImportJob& job) { return job.ErrorCode > 0; }

}  // namespace wxr
