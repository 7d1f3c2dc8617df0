/*
 * Builds an XML property list as one growing string and holds the text and number formatting that
 * the glif code uses too. PlistWriter starts out_ with the header; a begin call raises depth_, an
 * end call lowers it, and finish() closes the document and hands the string over. Keys and strings
 * pass through XmlSafeText and then AppendEscaped, as the latter only escapes. Structure is not
 * checked: the caller has to pair begin with end and put a key before each value in a dict.
 */
#include "tools/ufo/plist_writer.h"

#include <charconv>
#include <cmath>

#include "model/utf8.h"

namespace wxr::ufo {

namespace {

void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool XmlAllows(std::uint32_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF;
}

}  // namespace

std::string XmlSafeText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    if (IsStrictUtf8(bytes)) {
        for (std::size_t i = 0; i < bytes.size();) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            // The first byte alone gives the length, and the following bytes are read without a
            // bounds check; both rest on the strict UTF-8 test above. The bytes 0xC3 0xA9 give n =
            // 2 and c = 0xE9.
            const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            std::uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
            for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3Fu);
            if (XmlAllows(c)) out.append(bytes.substr(i, n));
            i += n;
        }
        return out;
    }
    // Each byte is a code point of its own here: 0xE9 is written as 0xC3 0xA9.
    for (unsigned char b : bytes)
        if (XmlAllows(b)) AppendUtf8(out, b);
    return out;
}

void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c; break;
        }
    }
}

// Works on the float itself: 0.1f gives 0.1, while the same value widened to double would give
// 0.10000000149011612.
std::string FloatText(float value) {
    if (!std::isfinite(value)) return "0";
    // Also catches negative zero, which to_chars would write as -0.
    if (value == 0) return "0";
    char buf[48];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

std::string NumberText(double value) {
    if (!std::isfinite(value)) return "0";
    if (value == 0) return "0";
    char buf[48];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

PlistWriter::PlistWriter() {
    out_ =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
}

// depth_ must not be negative: the cast would turn it into a huge count.
void PlistWriter::indent() { out_.append(static_cast<std::size_t>(depth_) * 2, ' '); }

void PlistWriter::beginDict() {
    indent();
    out_ += "<dict>\n";
    ++depth_;
}
void PlistWriter::endDict() {
    // Lowered first, so that the closing tag lines up with its opening tag.
    --depth_;
    indent();
    out_ += "</dict>\n";
}
void PlistWriter::beginArray() {
    indent();
    out_ += "<array>\n";
    ++depth_;
}
void PlistWriter::endArray() {
    --depth_;
    indent();
    out_ += "</array>\n";
}
void PlistWriter::key(std::string_view text) {
    indent();
    out_ += "<key>";
    AppendEscaped(out_, XmlSafeText(text));
    out_ += "</key>\n";
}
void PlistWriter::string(std::string_view text) {
    indent();
    out_ += "<string>";
    AppendEscaped(out_, XmlSafeText(text));
    out_ += "</string>\n";
}
void PlistWriter::integer(long long value) {
    indent();
    out_ += "<integer>" + std::to_string(value) + "</integer>\n";
}
void PlistWriter::real(double value) {
    indent();
    // Whole numbers are written as integers: 1000.0 gives 1000, while 2.5 takes the real branch.
    // The bound keeps the cast within long long; infinity fails it, NaN fails the equality, and
    // both end as 0 through NumberText.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        out_ += "<integer>" + std::to_string(static_cast<long long>(value)) + "</integer>\n";
    else
        out_ += "<real>" + NumberText(value) + "</real>\n";
}
void PlistWriter::realF(float value) {
    indent();
    if (value == std::floor(value) && std::fabs(value) < 1e9f)
        out_ += "<integer>" + std::to_string(static_cast<long long>(value)) + "</integer>\n";
    else
        out_ += "<real>" + FloatText(value) + "</real>\n";
}
void PlistWriter::boolean(bool value) {
    indent();
    out_ += value ? "<true/>\n" : "<false/>\n";
}
std::string PlistWriter::finish() {
    out_ += "</plist>\n";
    // Moves the string out, so a writer serves for one document.
    return std::move(out_);
}

}  // namespace wxr::ufo
