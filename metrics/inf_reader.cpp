// The INF companion file: five classification values for the font header. Every
// token is looked at; the five keys (exact case) take the next token as their value,
// and a key given twice keeps its last value.
#include <string_view>

#include "model/job.h"
#include "fontprog/values.h"
#include "metrics/readers.h"
#include "metrics/text_reader.h"
#include "model/progress_sink.h"
#include "resources/strings.h"

namespace wxr {

bool ReadInf(ImportJob& job, std::string_view path) {
    FontHeader& h = *job.setup.header;
    h.VPTypefaceID = 0;
    h.PCLTypefaceID = 0;
    h.Pi = kNotGiven;
    h.Serif = kNotGiven;
    h.PCLSymbolSet.clear();
    // A failure already recorded (a pending Cancel) is kept for the driver to see.
    if (job.failed()) return false;

    TextReader text(job);
    if (!text.Open(path) || job.failed()) return false;
    SetProgressText(job, ProgressControl::StageLine, LoadString(str::ReadingInf, job.setup.language));

    // ReadToken gives nothing more once the file has ended or failed (or a strict
    // complaint has set the error code), so those end the scan.
    while (!job.failed() && !text.Done()) {
        const std::string_view t = text.Token();
        if (t == "VPTypefaceID") {
            h.VPTypefaceID = ParseInteger(job.status, text.Token());
        } else if (t == "PCLTypefaceID") {
            h.PCLTypefaceID = ParseInteger(job.status, text.Token());
        } else if (t == "Pi") {
            h.Pi = text.Token() == "true" ? 1 : 0;
        } else if (t == "Serif") {
            h.Serif = text.Token() == "true" ? 1 : 0;
        } else if (t == "PCLSymbolSet") {
            h.PCLSymbolSet.assign(text.Token());
            h.PCLSymbolSet.push('\0');
        }
    }
    text.Close();
    return true;
}

}  // namespace wxr
