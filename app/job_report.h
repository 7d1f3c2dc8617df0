// The job report: one line per job that the filter writes, besides its answer, to a
// descriptor its starter names in $WXR_JOB_REPORT_FD (wxr-host does; a host that does not
// gets no report). The line carries what the answer cannot: the job's error code, its
// message, the glyphs left out and what the exchange file holds.
#pragma once

#include <string>
#include <string_view>

#include "model/language.h"

namespace wxr {

struct ImportJob;
struct Diagnostics;

constexpr const char* kJobReportVariable = "WXR_JOB_REPORT_FD";

// The message a failed job shows: its composed text, else the string of its code.
std::string JobMessage(const Diagnostics& status, Language language);

// The descriptor named by $WXR_JOB_REPORT_FD when it is an open pipe, made non-blocking
// and closed on exec; -1 otherwise.
int OpenJobReport();

// "job CODE LEFTOUT GLYPHS KERNPAIRS FROM TEXT": CODE 0 for a result (-1 none without a
// code), the glyphs left out, the glyph groups and kern pairs written, FROM "afm", "pfm" or
// "-" (no kern pairs), TEXT the message (one line).
std::string FormatJobReport(const ImportJob& job);
// Writes the job's line (a full pipe drops it: the filter never waits for its reader).
void WriteJobReport(int fd, const ImportJob& job);

struct JobReport {
    int code = 0;
    int leftOut = 0;
    int glyphs = 0;
    int kernPairs = 0;
    std::string kernFrom;   // "afm", "pfm" or "-"
    std::string text;
};
bool ParseJobReport(std::string_view line, JobReport& report);

}  // namespace wxr
