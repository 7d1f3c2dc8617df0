// A reading of the font program or a text file with the Diagnostics its failures go to: what
// the stream, tokenizer and value tests read with.
#pragma once

#include "fontprog/font_reader.h"
#include "model/status.h"

namespace wxr::test {

struct ReadingJob {
    FontReader reading;
    Diagnostics status;
    bool failed() const { return status.failed(); }
};

}  // namespace wxr::test
