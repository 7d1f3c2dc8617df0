/*
 * Judges a font by its file type and first 64 bytes, and words the cause of a failed import.
 * LookAtFont stops at the first thing that rules the file out and puts the reason in notAFont;
 * left empty, it means no more than that the start looks like Type 1. KindOfData names the
 * contents of a file that starts otherwise. FailureCause joins such a look with the job's error
 * code.
 */
#include "tools/host/font_look.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "fontprog/header_read.h"
#include "model/font_header.h"
#include "model/job.h"
#include "model/status.h"

namespace wxr::host {
namespace {

// What the first bytes of a file that is no Type 1 font say it is.
std::string KindOfData(const unsigned char* b, std::size_t n) {
    auto starts = [&](std::string_view magic) {
        return n >= magic.size() && std::memcmp(b, magic.data(), magic.size()) == 0;
    };
    struct Magic { std::string_view bytes; const char* kind; };
    // The first match wins, so longer signatures must stand before their prefixes: "%!FontType1"
    // before "%!". The TrueType entry gives its length because a plain literal would end at its
    // leading zero byte, and an empty signature matches every file. Literals such as "\xFD" "7zXZ"
    // are split because the hex escape would otherwise swallow the digit after it.
    static constexpr Magic kMagics[] = {
        {"\x89PNG", "PNG data"},
        {"%PDF", "PDF data"},
        {"\xFF\xD8\xFF", "JPEG data"},
        {"GIF8", "GIF data"},
        {"\x1F\x8B", "gzip data"},
        {"PK\x03\x04", "ZIP data"},
        {"BZh", "bzip2 data"},
        {"\xFD" "7zXZ", "xz data"},
        {std::string_view("\x00\x01\x00\x00", 4), "TrueType data"},
        {"true", "TrueType data"},
        {"OTTO", "OpenType data"},
        {"ttcf", "a TrueType collection"},
        {"wOFF", "WOFF data"},
        {"wOF2", "WOFF2 data"},
        {"\x7F" "ELF", "a program (ELF)"},
        {"StartFontMetrics", "AFM metrics, not a font program"},
        {"STARTFONT", "a BDF bitmap font"},
        {"\x01" "fcp", "a PCF bitmap font"},
        {"%!PS-AdobeFont-", "a Type 1 font header"},
        {"%!FontType1", "the header of an old Type 1 font"},
        {"%!", "PostScript that is no font program"},
        {"\xFF\x4E\x56\x53", "an exchange file of this filter"},
    };
    for (const auto& m : kMagics)
        if (starts(m.bytes)) return m.kind;
    if (n >= 2 && b[0] == 0 && (b[1] == 1 || b[1] == 2) && n >= 66) return "PFM metrics, not a font program";
    // Text: show its first characters.
    std::string shown;
    // Stops at a line end or after 16 characters, so "Hello world, this is text" is shown as
    // "Hello world, thi". A control character (a tab too) or a byte outside ASCII before that
    // point means the data is not shown as text.
    for (std::size_t i = 0; i < n && shown.size() < 16; ++i) {
        unsigned char c = b[i];
        if (c == '\n' || c == '\r') break;
        if (c < 0x20 || c >= 0x7F) return "data of another kind";
        shown.push_back(static_cast<char>(c));
    }
    return "the text \"" + shown + "\"";
}

}  // namespace

FontLook LookAtFont(const std::string& path, bool countGlyphs) {
    FontLook look;
    struct stat st {};
    // stat follows links, so a link to a font is judged by its target. ENOTDIR, where a part of
    // the path is a file and not a directory, also counts as a missing file.
    if (::stat(path.c_str(), &st) != 0) {
        look.notAFont = errno == ENOENT || errno == ENOTDIR ? std::string("no such file") : std::strerror(errno);
        return look;
    }
    if (S_ISDIR(st.st_mode)) {
        look.notAFont = "a directory, not a font file";
        return look;
    }
    if (!S_ISREG(st.st_mode)) {
        look.notAFont = S_ISFIFO(st.st_mode) ? "a pipe, not a font file" : "not a regular file";
        return look;
    }
    // Opened without waiting: a file that is swapped for a FIFO now still cannot hold the host.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        look.notAFont = errno == EACCES ? std::string("cannot be read (permission denied)")
                                        : std::string("cannot be read (") + std::strerror(errno) + ")";
        return look;
    }
    unsigned char head[64] = {};
    ssize_t n;
    do n = ::pread(fd, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    // Saved before close, which may change errno.
    const int readErrno = errno;
    ::close(fd);
    if (n < 0) {
        look.notAFont = std::string("cannot be read (") + std::strerror(readErrno) + ")";
        return look;
    }
    if (n == 0) {
        look.notAFont = "the file is empty";
        return look;
    }
    const std::size_t got = static_cast<std::size_t>(n);
    // A PFB file starts with the marker 0x80 and segment type 1 (ASCII). The tests of got keep a
    // short file from being judged by the zeros that fill the rest of head: a file of one byte
    // 0x80 is no PFB.
    const bool pfb = got >= 2 && head[0] == 0x80 && head[1] == 0x01;
    const bool pfa = got >= 15 && std::memcmp(head, "%!PS-AdobeFont-", 15) == 0;
    if (!pfb && !pfa) {
        look.notAFont = "not a Type 1 font (the file starts with " + KindOfData(head, got) + ")";
        return look;
    }
    if (!countGlyphs) return look;
    // The header read of the file dialog, carried on to the size of CharStrings.
    auto header = std::make_unique<FontHeader>();
    Diagnostics diag;
    // The outcome is not checked here: damage past the first bytes is left for the import to
    // report by its code, and glyphCount stays -1 when CharStrings is not reached. The messages
    // gathered in diag are dropped.
    ReadFontHeaderOnly(ReadingSettings{}, diag, path, *header, &look.glyphCount);
    return look;
}

std::string FailureCause(const FontLook& look, int code) {
    // What the look found is more exact than an error code, so it goes first. A cancelled job is
    // the exception: it was stopped, and the file is not to blame. With "the file is empty" and
    // err::ReadError the answer is "the file is empty"; with err::Cancelled it is "cancelled".
    if (!look.notAFont.empty() && code != err::Cancelled) return look.notAFont;
    switch (code) {
    case err::FileNotFound: return "no such file";
    case err::Cancelled: return "cancelled";
    case err::UnexpectedEof: return "the font ends before its glyphs do";
    case err::ReadError: return "a read error in the font";
    case err::PfbStructure: return "damaged PFB segments";
    case err::BadFileSize: return "a damaged font (its size does not fit its contents)";
    case err::NotPfb: return "a damaged Type 1 font (its segments or header are wrong)";
    case err::SubrRange: return "a subroutine number out of range";
    case err::SubrZeroLength: return "a subroutine of zero length";
    case err::NoCharStringsSize: return "no glyphs (the CharStrings dictionary has no size)";
    case err::StackEmpty: return "a charstring takes more from the stack than it holds";
    case err::StackOverflow: return "a charstring overflows the stack";
    case err::FlexInSubr: return "a flex inside a subroutine (try --option PasteSubrs=yes)";
    case err::ZeroLengthGlyph: return "a glyph of zero length";
    case err::FileCreate: return "the exchange file cannot be made (see TMPDIR)";
    case err::FileWrite: return "the exchange file cannot be written (disk full?)";
    case err::BadPfm: return "a damaged PFM file (StrictLevel)";
    case err::UnexpectedCommand: return "an unexpected charstring command";
    case err::TooManySubrs: return "too many subroutines to keep (try --option PasteSubrs=yes)";
    case err::TooManyPointsGlyph: return "a glyph with too many points";
    case err::TooManyPointsSubr: return "a subroutine with too many points";
    case err::Complaint: return "an irregular value (StrictLevel is above 0)";
    case err::BadHex: return "bad hexadecimal data in the font";
    case err::NotSupported: return "a multiple master font, which is not supported";
    default: return "the import failed";
    }
}

}  // namespace wxr::host
