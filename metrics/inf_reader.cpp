// The INF companion file: five classification values for the font header. Every
// token is looked at; the five keys (exact case) take the next token as their value,
// and a key given twice keeps its last value.
#include <string_view>

#include "fontprog/values.h"
#include "metrics/readers.h"
#include "metrics/text_reader.h"
#include "model/font_header.h"
#include "model/progress_sink.h"
#include "resources/strings.h"

namespace wxr {

bool ReadInf(TextReader& text, Diagnostics& diag, std::string_view path, FontHeader& h) {
    h.VPTypefaceID = 0;
    h.PCLTypefaceID = 0;
    h.Pi = kNotGiven;
    h.Serif = kNotGiven;
    h.PCLSymbolSet.clear();
    // A failure already recorded (a pending Cancel) is kept for the driver to see.
    if (diag.failed()) return false;

    if (!text.open(path, diag) || diag.failed()) return false;
    text.progress().setText(ProgressControl::StageLine, LoadString(str::ReadingInf, text.language()));

    // ReadToken gives nothing more once the file has ended or failed (or a strict
    // complaint has set the error code), so those end the scan.
    while (!diag.failed() && !text.done()) {
        const std::string_view t = text.token();
        if (t == "VPTypefaceID") {
            h.VPTypefaceID = ParseInteger(diag, text.token());
        } else if (t == "PCLTypefaceID") {
            h.PCLTypefaceID = ParseInteger(diag, text.token());
        } else if (t == "Pi") {
            h.Pi = text.token() == "true" ? 1 : 0;
        } else if (t == "Serif") {
            h.Serif = text.token() == "true" ? 1 : 0;
        } else if (t == "PCLSymbolSet") {
            h.PCLSymbolSet.assign(text.token());
            h.PCLSymbolSet.push('\0');
        }
    }
    text.close();
    return true;
}

}  // namespace wxr
