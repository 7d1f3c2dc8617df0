/*
 * Decodes record payloads into trees of Values and prints the trees as text or as JSON. A tag is
 * mapped to a payload shape, the branch for that shape checks the length and pulls the fields out,
 * and DecodeRecord then adds glyph names to kern pairs. Both listings build one SlotNames from the
 * file first, then pass each record through DecodeRecord and their own recursive printer. A
 * payload of the wrong length does not stop a listing: it becomes a value that shows the length
 * and the bytes.
 */
#include "tools/dump/listing.h"

#include <charconv>
#include <cstdio>

#include "exchange/tags.h"
#include "model/utf8.h"

namespace wxr::dump {

namespace {

// The shapes a payload can have. Many tags share a shape; lengths that hold for single tags, such
// as FontMatrix, are checked in Decode. The array shapes carry no count, so the payload length
// gives the number of entries.
enum class K { Empty, Text, I16, U16, I32, F32, I16s, F32s, Points, Hints, HintMap, Composite,
               StoredName, KernPair, TrackKern, CodeName, Raw, Panose };

// Decode asks this only for tags that have a registry name, so the Raw default is reached by named
// tags without a case of their own.
K KindOf(std::uint16_t tag) {
    using namespace wxr::tag;
    switch (tag) {
        case Open: case End: case Open2: case Close:
        case GlyphBegin: case GlyphEnd: case SubrBegin: case SubrEnd:
            return K::Empty;
        case Note: case FullName: case FontName: case FamilyName: case Weight: case Reserved1:
        case Notice: case Reserved2: case Version: case MenuName: case PclSymbolSet: case PclVendor:
        case GlyphCode:
            return K::Text;
        case UnderlinePosition: case UnderlineThickness: case FixedPitch: case PaintType:
        case Ascender: case Descender: case CapHeight: case XHeight: case CharSet: case PitchFamily:
        case PclTypeface: case VpTypeface: case BlueShift: case BlueFuzz: case ForceBold:
        case Top: case Left: case TopOffset: case GlyphZero: case Advance: case SubrDx: case SubrDy:
            return K::I16;
        case GlyphSlot: case Stem3: case SubrNumber:
            return K::U16;
        case UniqueID: return K::I32;
        case ItalicAngle: case BlueScale: case StdHW: case StdVW: return K::F32;
        case FontBBox: case SubrBox: case BlueValues: case OtherBlues: case FamilyBlues:
        case FamilyOtherBlues:
            return K::I16s;
        case FontMatrix: case StemSnapH: case StemSnapV: return K::F32s;
        case Points: return K::Points;
        case HHints: case VHints: return K::Hints;
        case HintMap: return K::HintMap;
        case Composite: return K::Composite;
        case GlyphName: return K::StoredName;
        case KernPair: return K::KernPair;
        case TrackKern: return K::TrackKern;
        case CodeName: return K::CodeName;
        case PassThrough: return K::Raw;
        case Panose: return K::Panose;
        default:
            // Both ranges include their ends, ten tags each. A registry tag in them that does
            // carry a payload is shown as a bad length.
            if ((tag >= 257 && tag <= 266) || (tag >= 513 && tag <= 522)) return K::Empty;
            return K::Raw;
    }
}

bool InRegistry(std::uint16_t tag) { return !tag::Name(tag).empty(); }

// Keeps the whole payload beside its length, so a listing loses nothing when a record cannot be
// decoded.
Value Bad(const std::string& p) {
    Value o = Value::Object();
    o.fields.emplace_back("bad_length", Value::Int(static_cast<long long>(p.size())));
    o.fields.emplace_back("bytes", Value::Bytes(p));
    return o;
}

std::string UpToZero(const std::string& p) {
    auto z = p.find('\0');
    return z == std::string::npos ? p : p.substr(0, z);
}

// A text payload: the characters before the closing zero byte.
Value TextValue(const std::string& p) {
    // Only the last byte is tested and dropped, so a zero byte further in stays part of the text
    // and is escaped when printed. An empty payload has no closing zero and counts as bad.
    if (p.empty() || p.back() != '\0') return Bad(p);
    return Value::Text(p.substr(0, p.size() - 1));
}

std::string Hex(const std::string& b) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned char, so that c >> 4 stays within 0 to 15 and can index the digits.
    for (unsigned char c : b) {
        if (!out.empty()) out += ' ';
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

std::string RealText(double v) {
    char buf[32];
    // The cast back to float makes to_chars give the shortest text that reads back as the same
    // float: a stored 0.1f prints as 0.1, not with the extra digits its double form would show.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    return ec == std::errc() ? std::string(buf, p) : "0";
}

}  // namespace

std::string TagName(std::uint16_t tag) {
    std::string_view n = tag::Name(tag);
    return n.empty() ? "?" : std::string(n);
}

Value Decode(std::uint16_t tag, const std::string& p) {
    // Without a registry entry there is no shape to go by, so the bytes are shown as they are.
    if (!InRegistry(tag)) return p.empty() ? Value{} : Value::Bytes(p);
    switch (KindOf(tag)) {
        case K::Empty:
            return p.empty() ? Value{} : Bad(p);
        case K::Text:
            return TextValue(p);
        case K::I16:
            return p.size() == 2 ? Value::Int(I16(p, 0)) : Bad(p);
        case K::U16:
            return p.size() == 2 ? Value::Int(U16(p, 0)) : Bad(p);
        case K::I32:
            return p.size() == 4 ? Value::Int(I32(p, 0)) : Bad(p);
        case K::F32:
            return p.size() == 4 ? Value::Real(F32(p, 0)) : Bad(p);
        case K::I16s: {
            // Only the two boxes have a fixed size, four 16-bit values in 8 bytes. A want of 0
            // accepts an even length, and an empty payload then gives an empty list.
            std::size_t want = (tag == tag::FontBBox || tag == tag::SubrBox) ? 8 : 0;
            if (p.size() % 2 != 0 || (want != 0 && p.size() != want)) return Bad(p);
            Value l = Value::List();
            for (std::size_t i = 0; i < p.size(); i += 2) l.items.push_back(Value::Int(I16(p, i)));
            return l;
        }
        case K::F32s: {
            // A FontMatrix is six floats, 24 bytes; the other float lists may have any whole
            // number of entries.
            if (p.size() % 4 != 0 || (tag == tag::FontMatrix && p.size() != 24)) return Bad(p);
            Value l = Value::List();
            for (std::size_t i = 0; i < p.size(); i += 4) l.items.push_back(Value::Real(F32(p, i)));
            return l;
        }
        case K::Points: {
            // A point takes five bytes, two signed 16-bit coordinates and one unsigned byte, so 10
            // bytes give two points.
            if (p.size() % 5 != 0) return Bad(p);
            Value l = Value::List();
            for (std::size_t i = 0; i < p.size(); i += 5) {
                Value pt = Value::List();
                pt.items = {Value::Int(I16(p, i)), Value::Int(I16(p, i + 2)),
                            Value::Int(static_cast<std::uint8_t>(p[i + 4]))};
                l.items.push_back(std::move(pt));
            }
            return l;
        }
        case K::Hints: {
            if (p.size() % 4 != 0) return Bad(p);
            Value l = Value::List();
            for (std::size_t i = 0; i < p.size(); i += 4) {
                Value h = Value::List();
                h.items = {Value::Int(I16(p, i)), Value::Int(I16(p, i + 2))};
                l.items.push_back(std::move(h));
            }
            return l;
        }
        case K::HintMap: {
            if (p.size() % 2 != 0) return Bad(p);
            Value l = Value::List();
            // The words are paired only when they come out even: 8 bytes give two pairs, 6 bytes
            // give three single numbers.
            if (p.size() % 4 != 0) {  // an odd number of words: shown one by one
                for (std::size_t i = 0; i < p.size(); i += 2) l.items.push_back(Value::Int(U16(p, i)));
                return l;
            }
            for (std::size_t i = 0; i < p.size(); i += 4) {
                Value h = Value::List();
                h.items = {Value::Int(U16(p, i)), Value::Int(U16(p, i + 2))};
                l.items.push_back(std::move(h));
            }
            return l;
        }
        case K::Composite: {
            // Two components of 26 bytes each: four floats (16), dx and dy (8), and the slot (2).
            // The base starts at 0 and the accent at 26, which puts the accent's slot at byte 50.
            if (p.size() != 52) return Bad(p);
            Value o = Value::Object();
            for (int e = 0; e < 2; ++e) {
                std::size_t b = static_cast<std::size_t>(e) * 26;
                Value c = Value::Object();
                Value m = Value::List();
                for (int k = 0; k < 4; ++k) m.items.push_back(Value::Real(F32(p, b + 4 * static_cast<std::size_t>(k))));
                c.fields.emplace_back("matrix", std::move(m));
                c.fields.emplace_back("dx", Value::Real(F32(p, b + 16)));
                c.fields.emplace_back("dy", Value::Real(F32(p, b + 20)));
                c.fields.emplace_back("slot", Value::Int(U16(p, b + 24)));
                o.fields.emplace_back(e == 0 ? "base" : "accent", std::move(c));
            }
            return o;
        }
        case K::StoredName:
            // Looser than a Text payload: the closing zero may be missing, and the name ends at
            // the first zero byte instead of the last.
            return p.empty() ? Bad(p) : Value::Text(UpToZero(p));
        case K::KernPair: {
            if (p.size() != 6) return Bad(p);
            Value o = Value::Object();
            o.fields.emplace_back("first", Value::Int(U16(p, 0)));
            o.fields.emplace_back("second", Value::Int(U16(p, 2)));
            o.fields.emplace_back("amount", Value::Int(I16(p, 4)));
            return o;
        }
        case K::TrackKern: {
            // The fields are packed without padding, 2 + 2 + 4 + 2 + 4 = 14 bytes. The second
            // float therefore starts at 10, which is fine because F32 assembles it byte by byte.
            if (p.size() != 14) return Bad(p);
            Value o = Value::Object();
            o.fields.emplace_back("degree", Value::Int(I16(p, 0)));
            o.fields.emplace_back("min_size", Value::Int(I16(p, 2)));
            o.fields.emplace_back("min_kern", Value::Real(F32(p, 4)));
            o.fields.emplace_back("max_size", Value::Int(I16(p, 8)));
            o.fields.emplace_back("max_kern", Value::Real(F32(p, 10)));
            return o;
        }
        case K::CodeName: {
            // Two bytes of code and at least one of name; a name of a single zero byte gives an
            // empty text.
            if (p.size() < 3) return Bad(p);
            Value o = Value::Object();
            o.fields.emplace_back("code", Value::Int(U16(p, 0)));
            o.fields.emplace_back("name", Value::Text(UpToZero(p.substr(2))));
            return o;
        }
        case K::Panose: {
            if (p.size() != 10) return Bad(p);
            Value l = Value::List();
            for (unsigned char c : p) l.items.push_back(Value::Int(c));
            return l;
        }
        case K::Raw:
            // Given as Text and not as Bytes, so readable payloads print as strings; the printers
            // escape whatever is not printable.
            return Value::Text(p);
    }
    return Value::Bytes(p);
}

std::string ShownText(const std::string& text) {
    std::string out;
    // Judged once for the whole text: a single malformed byte makes each byte from 0x80 up print
    // as \xNN, the well-formed sequences around it included.
    const bool utf8 = IsStrictUtf8(text);
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') { out += '\\'; out += static_cast<char>(c); }
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c < 0x20 || c == 0x7F || (c >= 0x80 && !utf8)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else out += static_cast<char>(c);
    }
    return out;
}

Value DecodeRecord(const Record& record, const SlotNames& names) {
    Value v = Decode(record.tag, record.payload);
    // A kern pair of the wrong length is also an Object, but with two fields (bad_length, bytes),
    // so the count of three tells a decoded pair from it.
    if (record.tag != tag::KernPair || v.kind != Value::Kind::Object || v.fields.size() != 3) return v;
    // {first, second, amount}: each slot followed by its glyph's name.
    std::vector<Field> fields;
    // Room for the three decoded fields and up to two names, as in first=65 first_name="A"
    // second=86 second_name="V" amount=-80.
    fields.reserve(5);
    for (std::size_t i = 0; i < 3; ++i) {
        fields.push_back(std::move(v.fields[i]));
        // The amount comes last and is not a slot, so it gets no name.
        if (i == 2) break;
        std::string_view name = names(static_cast<std::uint16_t>(fields.back().second.i));
        if (!name.empty())
            fields.emplace_back(i == 0 ? "first_name" : "second_name", Value::Text(std::string(name)));
    }
    v.fields = std::move(fields);
    return v;
}

// An empty result means None, and TextListing relies on that to leave the value column out. Other
// kinds give at least one character, even an empty text, which shows as two quotes.
std::string ValueText(const Value& v) {
    switch (v.kind) {
        case Value::Kind::None: return "";
        case Value::Kind::Int: return std::to_string(v.i);
        case Value::Kind::Real: return RealText(v.real);
        case Value::Kind::Text: return "\"" + ShownText(v.text) + "\"";
        case Value::Kind::Bytes: return "<" + Hex(v.text) + ">";
        case Value::Kind::List: {
            std::string out = "[";
            for (std::size_t i = 0; i < v.items.size(); ++i) out += (i ? " " : "") + ValueText(v.items[i]);
            return out + "]";
        }
        case Value::Kind::Object: {
            std::string out = "{";
            for (std::size_t i = 0; i < v.fields.size(); ++i)
                out += (i ? " " : "") + v.fields[i].first + "=" + ValueText(v.fields[i].second);
            return out + "}";
        }
    }
    return "";
}

namespace {

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    bool utf8 = IsStrictUtf8(s);
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') { out += '\\'; out += static_cast<char>(c); }
        else if (c < 0x20 || c == 0x7F || (c >= 0x80 && !utf8)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);  // a byte that is not UTF-8: as Latin-1
            out += buf;
        } else out += static_cast<char>(c);
    }
    return out + "\"";
}

}  // namespace

std::string ValueJson(const Value& v) {
    switch (v.kind) {
        case Value::Kind::None: return "null";
        case Value::Kind::Int: return std::to_string(v.i);
        case Value::Kind::Real: {
            std::string t = RealText(v.real);
            // JSON has no number for infinity or NaN, so these become null.
            if (t == "inf" || t == "-inf" || t == "nan" || t == "-nan") return "null";
            return t;
        }
        case Value::Kind::Text: return JsonString(v.text);
        // Wrapped in an object so that a reader can tell raw bytes from a text that happens to
        // look like hex.
        case Value::Kind::Bytes: return "{\"hex\":\"" + Hex(v.text) + "\"}";
        case Value::Kind::List: {
            std::string out = "[";
            for (std::size_t i = 0; i < v.items.size(); ++i) out += (i ? "," : "") + ValueJson(v.items[i]);
            return out + "]";
        }
        case Value::Kind::Object: {
            std::string out = "{";
            for (std::size_t i = 0; i < v.fields.size(); ++i)
                out += (i ? "," : "") + JsonString(v.fields[i].first) + ":" + ValueJson(v.fields[i].second);
            return out + "}";
        }
    }
    return "null";
}

std::string TextListing(const ExchangeFile& file) {
    // Built from the whole file before the first line is written, so a kern pair is named even
    // when its glyphs come later. It holds views into the payloads, so the file must stay
    // unchanged while it is in use.
    const SlotNames names(file);
    std::string out;
    for (const auto& r : file.records) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%8lld %5u %-18s %6zu", static_cast<long long>(r.offset), r.tag,
                      TagName(r.tag).c_str(), r.payload.size());
        out += buf;
        // Appended to the string and not formatted into buf, because a value has no upper bound on
        // its length.
        std::string value = ValueText(DecodeRecord(r, names));
        if (!value.empty()) out += "  " + value;
        out += '\n';
    }
    return out;
}

std::string JsonListing(const ExchangeFile& file) {
    const SlotNames names(file);
    std::string out = "{\"format_version\":" + std::to_string(file.formatVersion) +
                      ",\"file_kind\":" + std::to_string(file.fileKind) +
                      ",\"header_value\":" + std::to_string(file.headerValue) + ",\"records\":[";
    for (std::size_t i = 0; i < file.records.size(); ++i) {
        const auto& r = file.records[i];
        // The comma goes before each record but the first, which puts one record on a line and
        // leaves no trailing comma.
        out += i ? ",\n" : "\n";
        out += "{\"offset\":" + std::to_string(r.offset) + ",\"tag\":" + std::to_string(r.tag) +
               ",\"name\":" + JsonString(TagName(r.tag)) + ",\"length\":" + std::to_string(r.payload.size()) +
               ",\"value\":" + ValueJson(DecodeRecord(r, names)) + "}";
    }
    return out + "\n]}\n";
}

}  // namespace wxr::dump
