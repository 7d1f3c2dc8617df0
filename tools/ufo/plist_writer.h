// A small writer of XML property lists (the form of every .plist file of a UFO) and the
// text rules of its XML: escaping, and only characters XML 1.0 allows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wxr::ufo {

// A text of the exchange file as UTF-8 that XML may hold: a strict UTF-8 text is taken as it
// is, any other text byte by byte as Latin-1 (the fonts' own texts are 8-bit); characters XML
// 1.0 forbids (controls other than tab, line feed and carriage return, U+FFFE, U+FFFF) are
// left out.
std::string XmlSafeText(std::string_view bytes);

// Escapes &, <, > and " of a UTF-8 text made safe by XmlSafeText.
void AppendEscaped(std::string& out, std::string_view text);

// The shortest decimal form of a number that reads back as the same single-precision value
// (the exchange file's numbers are single precision); integers without a point.
std::string FloatText(float value);
std::string NumberText(double value);

class PlistWriter {
public:
    PlistWriter();   // the XML declaration, the doctype and <plist version="1.0">
    void beginDict();
    void endDict();
    void beginArray();
    void endArray();
    void key(std::string_view text);
    void string(std::string_view text);    // texts are made safe with XmlSafeText
    void integer(long long value);
    void real(double value);
    void realF(float value);
    void boolean(bool value);
    // The document with its closing </plist>.
    std::string finish();

private:
    void indent();
    std::string out_;
    int depth_ = 0;
};

}  // namespace wxr::ufo
