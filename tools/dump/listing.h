// The decoded values of the registry's tags, as a text listing and as JSON.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/dump/exchange_file.h"
#include "tools/dump/slot_names.h"

namespace wxr::dump {

struct Field;

// A decoded payload: a number, a text, a list or a set of named values.
struct Value {
    enum class Kind { None, Int, Real, Text, Bytes, List, Object } kind = Kind::None;
    long long i = 0;
    double real = 0;
    std::string text;                                    // Text; Bytes: the raw bytes
    std::vector<Value> items;                            // List
    std::vector<Field> fields;                           // Object

    static Value Int(long long v);
    static Value Real(float v);
    static Value Text(std::string s);
    static Value Bytes(std::string s);
    static Value List();
    static Value Object();
};

// A named value of an Object (a vector of pairs would need Value complete inside Value).
struct Field {
    Field(std::string name, Value value) : first(std::move(name)), second(std::move(value)) {}
    std::string first;
    Value second;
};

inline Value Value::Int(long long v) { Value x; x.kind = Kind::Int; x.i = v; return x; }
inline Value Value::Real(float v) { Value x; x.kind = Kind::Real; x.real = v; return x; }
inline Value Value::Text(std::string s) { Value x; x.kind = Kind::Text; x.text = std::move(s); return x; }
inline Value Value::Bytes(std::string s) { Value x; x.kind = Kind::Bytes; x.text = std::move(s); return x; }
inline Value Value::List() { Value x; x.kind = Kind::List; return x; }
inline Value Value::Object() { Value x; x.kind = Kind::Object; return x; }

// The payload decoded by the registry's kind for its tag. An empty payload, or a tag outside
// the registry, gives None for empty and Bytes otherwise; a payload whose length does not
// suit the kind gives an Object {"bad_length", "bytes"}.
Value Decode(std::uint16_t tag, const std::string& payload);

// The payload of a record of the file decoded as Decode does, with the glyph names of the
// slots a kern pair refers to added after them ("first_name", "second_name"; left out for a
// slot whose glyph the file does not hold).
Value DecodeRecord(const Record& record, const SlotNames& names);

// "GlyphBegin", "FontInfoBegin", ... ; "?" for a tag outside the registry.
std::string TagName(std::uint16_t tag);

// One line per record and nothing else: offset, tag, tag name ("?" outside the registry),
// payload length, decoded value (left out for an empty payload).
std::string TextListing(const ExchangeFile& file);
// {"format_version":1,"file_kind":5,"header_value":0,"records":[{"offset":..,"tag":..,
//  "name":..,"length":..,"value":..},...]}. Every text is a JSON string of valid UTF-8: a text
// that is not strict UTF-8 has each byte from 0x80 up written as \u00XX (its Latin-1 reading).
// The layout is described in docs/exchange-format.md.
std::string JsonListing(const ExchangeFile& file);

std::string ValueText(const Value& v);
// A text as the listing shows it between its quotes: strict UTF-8 as it is, other bytes from
// 0x80 up and control characters as \xNN, quote and backslash escaped.
std::string ShownText(const std::string& text);
std::string ValueJson(const Value& v);

}  // namespace wxr::dump
