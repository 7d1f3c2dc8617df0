/*
 * Turns a finished job into one text line, sends it down a pipe and reads it back into a
 * JobReport. OpenJobReport vets the descriptor once, and WriteJobReport takes its -1 as no report
 * wanted. FormatJobReport and ParseJobReport must agree on the field order and on the single
 * blanks between fields.
 */
#include "app/job_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "pipeline/import_job.h"
#include "resources/strings.h"

namespace wxr {

// NotSupported keeps its fixed sentence even when ErrorText is set; otherwise the composed text
// goes before the string table.
std::string JobMessage(const Diagnostics& status, Language language) {
    std::string message = status.ErrorCode == err::NotSupported ? std::string("Not supported format.")
                          : !status.ErrorText.empty()         ? status.ErrorText
                                                              : std::string(LoadString(status.ErrorCode, language));
    // A code without a string of its own still tells the user something.
    if (message.empty()) message = "Error " + std::to_string(status.ErrorCode);
    return message;
}

int OpenJobReport() {
    const char* v = std::getenv(kJobReportVariable);
    if (v == nullptr || *v == '\0') return -1;
    int fd = -1;
    auto [end, ec] = std::from_chars(v, v + std::char_traits<char>::length(v), fd);
    // Descriptors 0 to 2 are refused, since they are the standard streams.
    if (ec != std::errc{} || *end != '\0' || fd < 3) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return -1;
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || (fl & O_ACCMODE) == O_RDONLY) return -1;
    ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

std::string FormatJobReport(const ImportJob& job) {
    const bool failed = job.status.failed() || job.outcome.resultPath().empty();
    const int code = job.status.failed() ? job.status.ErrorCode : 0;
    std::string text = job.status.failed() ? JobMessage(job.status, job.setup.language) : std::string();
    // The newline ends the report, so a message of several lines is flattened to one.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    const char* from = job.outcome.kernPairsFrom == 'A' ? "afm" : job.outcome.kernPairsFrom == 'P' ? "pfm" : "-";
    // A job without an error code but also without a result path is reported as -1, not 0.
    return "job " + std::to_string(failed && code == 0 ? -1 : code) + " " + std::to_string(job.outcome.glyphsLeftOut) +
           " " + std::to_string(job.outcome.glyphsWritten) + " " + std::to_string(job.outcome.kernPairsWritten) + " " +
           from + " " + text + "\n";
}

void WriteJobReport(int fd, const ImportJob& job) {
    if (fd < 0) return;
    const std::string line = FormatJobReport(job);
    ssize_t n;
    // Only an interrupted write is repeated; a full pipe fails with EAGAIN and leaves the loop.
    do n = ::write(fd, line.data(), line.size());
    while (n < 0 && errno == EINTR);
}

// "job 0 2 120 340 afm " gives code 0, 2 left out, 120 glyphs, 340 pairs and an empty text. The
// blank after the source is required even then. On false, r may be partly filled.
bool ParseJobReport(std::string_view line, JobReport& r) {
    if (line.substr(0, 4) != "job ") return false;
    line.remove_prefix(4);
    auto number = [&](int& out) {
        auto [p, ec] = std::from_chars(line.data(), line.data() + line.size(), out);
        if (ec != std::errc{} || p == line.data() + line.size() || *p != ' ') return false;
        line.remove_prefix(static_cast<std::size_t>(p - line.data()) + 1);
        return true;
    };
    if (!number(r.code) || !number(r.leftOut) || !number(r.glyphs) || !number(r.kernPairs)) return false;
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return false;
    r.kernFrom = std::string(line.substr(0, blank));
    if (r.kernFrom != "afm" && r.kernFrom != "pfm" && r.kernFrom != "-") return false;
    r.text = std::string(line.substr(blank + 1));
    return true;
}

}  // namespace wxr
