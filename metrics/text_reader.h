// A companion text file (AFM, INF) read token by token: the metrics readers' own stream and
// tokenizer, apart from the font program's reading in the job.
#pragma once

#include <string_view>

#include "fontprog/font_stream.h"
#include "fontprog/tokenizer.h"
#include "fontprog/font_reader.h"
#include "model/job.h"

namespace wxr {

class TextReader {
public:
    // The job gives the size limit's message, Cancel, the token trace option and the
    // Diagnostics the file's failures and complaints go to.
    explicit TextReader(ImportJob& job)
        : job_(job), reading_(ReadingSettings::From(job.setup.options, job.setup.language), job.progress()) {}
    ~TextReader() { Close(); }
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    bool Open(std::string_view path) {
        open_ = OpenTextStream(reading_, job_.status, path);
        return open_;
    }
    void Close() {
        if (open_) CloseTextStream(reading_, job_.status);
        open_ = false;
    }

    std::string_view Token() { return ReadToken(reading_, job_.status); }
    // The file has ended or failed.
    bool Done() const { return StreamDone(reading_); }

    FontReader& reading() { return reading_; }
    const FontReader& reading() const { return reading_; }

private:
    ImportJob& job_;
    FontReader reading_;
    bool open_ = false;
};

}  // namespace wxr
