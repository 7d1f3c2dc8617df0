// A small Type 1 font assembler: readable source text in, a PFB or PFA font out.
// resources/sample/WxrSample.t1asm is a complete example; `wxr-t1asm --disasm FONT` turns any
// font into this format.
//
// Source format (line oriented; a line starting with '@' is a directive):
//
//   @cleartext            The lines that follow are the cleartext font dictionary, copied as
//                         they are. The line "currentfile eexec" is added after them unless the
//                         last line already ends in "eexec".
//   @eexec                The lines that follow are PostScript text of the encrypted part,
//                         copied as they are (the Private dictionary, "/Subrs 5 array", ...).
//   @text                 Back to copied text inside the encrypted part after entries.
//   @subr N [key=value]   A Subrs entry "dup N LEN RD <bytes> NP"; the lines up to the next
//                         directive are its charstring text.
//   @glyph NAME [k=v]     A CharStrings entry "/NAME LEN RD <bytes> ND", charstring text follows.
//                         Keys for both: length=L writes and announces exactly L bytes of the
//                         encrypted entry (cut, or padded with zero bytes): a truncated or empty
//                         entry; lenIV=K overrides the current lenIV for this entry.
//   @trailer              The cleartext after the encrypted part; without it the usual 512 zeros
//                         in 8 lines and "cleartomark" are written.
//   @lenIV K              Leading bytes of the following charstrings; -1 = not encrypted at all.
//   @rd WORD, @nd TEXT, @np TEXT
//                         Spelling of the procedure words in the entries ("RD" or "-|", "ND" or
//                         "|-" or "noaccess def", "NP" or "|" or "noaccess put"; an empty @nd or
//                         @np writes nothing after the bytes); the defaults are RD, ND, NP.
//   @@...                 A copied line that starts with a single '@'.
//   Before the first section, empty lines and lines starting with '#' are comments.
//
// Charstring text: whitespace-separated tokens; '%' starts a comment to the end of the line.
//   integer               pushed with the shortest encoding (1, 2 or 5 bytes)
//   operator name         hstem vstem vmoveto rlineto hlineto vlineto rrcurveto closepath
//                         callsubr return hsbw endchar rmoveto hmoveto vhcurveto hvcurveto
//                         dotsection vstem3 hstem3 seac sbw div callothersubr pop setcurrentpoint
//   #op N                 the one-byte operator code N (0..31), e.g. an unknown "#op 2"
//   #esc N                the escape operator 12 N (any sub-code 0..255)
//   #byte N               one raw byte N (0..255)
//   #long N               N pushed in the five-byte form (255 and four bytes)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/type1_cipher.h"

namespace wxr::t1asm {

enum class Form {
    Pfb,        // segments with 6-byte headers
    PfaHex,     // text; encrypted part as hexadecimal digits with line breaks
    PfaBinary,  // text cleartext followed by the raw encrypted bytes
};

struct Options {
    Form form = Form::Pfb;
    // PFB: when above 0, the encrypted part is split into binary segments of at most this
    // many bytes each.
    std::size_t binarySegmentSize = 0;
    // PFB: the cleartext goes into two text segments (split after its first line).
    bool splitCleartext = false;
    // PFA hexadecimal: digits per line; 0 writes the whole encrypted part on one line.
    std::size_t hexLineLength = 64;
    // When not empty: replaces the first cleartext line if it starts with "%!", else goes
    // in front of it. E.g. "%!FontType1-1.0: WxrSample 001.000".
    std::string header;
};

// The eexec key and the charstring key of the Type 1 format.
using wxr::kCharstringKey;
using wxr::kEexecKey;

std::vector<std::uint8_t> Encrypt(const std::vector<std::uint8_t>& plain, std::uint16_t key);
std::vector<std::uint8_t> Decrypt(const std::vector<std::uint8_t>& cipher, std::uint16_t key);

// Charstring text to plain (unencrypted, no lenIV bytes) charstring bytes.
// Returns false with a message on a token it does not know.
bool EncodeCharstring(std::string_view text, std::vector<std::uint8_t>& out, std::string& error);
// Plain charstring bytes back to text ("100 hsbw endchar"), numbers and operator names as
// EncodeCharstring writes them; unknown codes as "#op N" / "#esc N".
std::string DecodeCharstring(const std::vector<std::uint8_t>& plain);
// The plain bytes encrypted as an entry with lenIV leading bytes (lenIV -1: unchanged).
std::vector<std::uint8_t> EncryptCharstring(const std::vector<std::uint8_t>& plain, int lenIV);

// The decrypted encrypted part of a font file in any of the three forms, without its four
// leading bytes (for a PFA, bytes after the encrypted part may follow as noise).
std::string EexecPlaintext(std::string_view fontFile);

// A font file (PFB, or PFA with hexadecimal or binary eexec) back to source text of the
// format above: the cleartext, the encrypted part's text with every "dup N LEN RD" and
// "/name LEN RD" entry as charstring text, and (for a PFB) the trailer. Assembling the source
// gives the same charstrings; the lenIV leading bytes become zeros.
bool Disassemble(std::string_view fontFile, std::string& source, std::string& error);

struct Output {
    bool ok = false;
    std::string bytes;   // the font file
    std::string error;   // "line N: ..." when !ok
};

Output AssembleFont(std::string_view source, const Options& options = {});

// A font file in the options' form from its three parts: the cleartext (ending in "eexec"
// and its line end), the plain text of the encrypted part (charstrings already encrypted)
// and the trailer. leading: the four plain bytes in front of the encrypted part; empty gives
// ones whose cipher bytes are neither hexadecimal digits nor white space.
std::string WriteFontFile(std::string_view cleartext, std::string_view eexecText, std::string_view trailer,
                          const Options& options, std::string_view leading = {});
// The font file, or an empty string when the source is wrong (the message goes to error).
std::string Assemble(std::string_view source, const Options& options, std::string* error = nullptr);

// Builds a source text programmatically: a complete font around the entries given.
class FontBuilder {
public:
    explicit FontBuilder(std::string fontName = "WxrTest");

    FontBuilder& fontInfo(std::string_view key, std::string_view psValue);  // e.g. ("Weight", "(Bold)")
    // The value of /Encoding: "StandardEncoding" (the default) or PostScript that builds a vector.
    FontBuilder& encoding(std::string_view psText);
    // A custom encoding vector with these codes and names, .notdef elsewhere.
    FontBuilder& encodingVector(const std::vector<std::pair<int, std::string>>& codes);
    FontBuilder& bbox(int xmin, int ymin, int xmax, int ymax);
    FontBuilder& privateEntry(std::string_view key, std::string_view psValue);  // ("BlueValues", "[-15 0]")
    FontBuilder& lenIV(int k);               // also writes /lenIV into the Private dictionary
    FontBuilder& words(std::string_view rd, std::string_view nd, std::string_view np);
    FontBuilder& standardSubrs();            // Subrs 0..3 of flex and hint replacement
    FontBuilder& subr(int n, std::string_view text, std::string_view keys = {});
    FontBuilder& glyph(std::string_view name, std::string_view text, std::string_view keys = {});
    // Number announced for /Subrs (default: one more than the highest entry) or CharStrings.
    FontBuilder& subrsCount(int n);
    FontBuilder& glyphCount(int n);
    FontBuilder& uniqueID(long id);

    std::string source() const;

private:
    struct Entry {
        std::string name;  // glyph name, or the subroutine number
        std::string text;
        std::string keys;
    };
    std::string fontName_;
    std::vector<std::pair<std::string, std::string>> info_;
    std::vector<std::pair<std::string, std::string>> private_;
    std::string encoding_ = "StandardEncoding";
    int bbox_[4] = {0, -250, 1000, 900};
    int lenIV_ = 4;
    bool lenIVSet_ = false;
    std::string rd_ = "RD", nd_ = "ND", np_ = "NP";
    std::vector<std::pair<int, Entry>> subrs_;
    std::vector<Entry> glyphs_;
    int subrsCount_ = -1;
    int glyphCount_ = -1;
    long uniqueID_ = 0;
};

// The standard subroutines 0 to 3 as charstring text, by number.
std::string_view StandardSubrText(int n);

}  // namespace wxr::t1asm
