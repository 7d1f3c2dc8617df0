// The decoded values of the registry's tags, as a text listing and as JSON.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/dump/exchange_file.h"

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

// "GlyphBegin", "FontInfoBegin", ... ; "?" for a tag outside the registry.
std::string TagName(std::uint16_t tag);

// One line per record and nothing else: offset, tag, tag name ("?" outside the registry),
// payload length, decoded value (left out for an empty payload).
std::string TextListing(const ExchangeFile& file);
// {"format_version":1,"file_kind":5,"header_value":0,"records":[{"offset":..,"tag":..,
//  "name":..,"length":..,"value":..},...]}
std::string JsonListing(const ExchangeFile& file);

std::string ValueText(const Value& v);
std::string ValueJson(const Value& v);

}  // namespace wxr::dump
