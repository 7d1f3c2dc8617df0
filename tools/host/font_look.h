// wxr-host's own look at a font before it is sent: what kind of file it is (for a cause in
// plain English when the import fails) and how many glyphs it declares (for MaxGlyphs).
#pragma once

#include <cstdint>
#include <string>

namespace wxr::host {

struct FontLook {
    // Empty when the file may be a Type 1 font; else why it is none, in English ("a
    // directory", "the file is empty", "not a Type 1 font (the file starts with PNG data)").
    std::string notAFont;
    // The size of its CharStrings dictionary, -1 when the header read did not reach it.
    std::int32_t glyphCount = -1;
};

// countGlyphs: the header read goes on to the size of CharStrings (it reads the whole file).
FontLook LookAtFont(const std::string& path, bool countGlyphs);

// The English cause of a failed job: the look at its file when that found one, else the
// meaning of the job's error code.
std::string FailureCause(const FontLook& look, int code);

}  // namespace wxr::host
