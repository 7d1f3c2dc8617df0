// A companion text file (AFM, INF) read token by token: the metrics readers' own stream and
// tokenizer, apart from the font program's reading.
#pragma once

#include <string_view>

#include "fontprog/font_reader.h"
#include "fontprog/font_stream.h"
#include "fontprog/tokenizer.h"
#include "model/language.h"
#include "model/progress_sink.h"
#include "model/status.h"

namespace wxr {

class TextReader {
public:
    // settings: the language of the complaints and of the size limit's message, and the
    // token trace; progress: Cancel while the file loads, and where the readers' stage texts
    // and counters go.
    TextReader(const ReadingSettings& settings, const Progress& progress) : reading_(settings, progress) {}
    ~TextReader() { close(); }
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // Opens the file; its failures and complaints go to diag until it is closed.
    bool open(std::string_view path, Diagnostics& diag) {
        diag_ = &diag;
        open_ = OpenTextStream(reading_, diag, path);
        return open_;
    }
    void close() {
        if (open_) CloseTextStream(reading_, *diag_);
        open_ = false;
    }

    std::string_view token() { return ReadToken(reading_, *diag_); }
    // The file has ended or failed.
    bool done() const { return StreamDone(reading_); }

    Language language() const { return reading_.settings.language; }
    const Progress& progress() const { return reading_.progress; }
    FontReader& reading() { return reading_; }
    const FontReader& reading() const { return reading_; }

private:
    FontReader reading_;
    Diagnostics unopened_;             // a reader never opened reads nothing into it
    Diagnostics* diag_ = &unopened_;   // the open file's
    bool open_ = false;
};

}  // namespace wxr
