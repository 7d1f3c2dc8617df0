// Small Type 1 fonts written as text in the tests, and an in-process import that keeps
// the exchange file's records for inspection.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/import_job.h"
#include "app/job_tables.h"
#include "exchange/exchange_writer.h"
#include "pipeline/job_writer.h"
#include "exchange/records.h"
#include "exchange/tags.h"
#include "fontprog/font_program.h"
#include "fontprog/font_reader.h"
#include "fontprog/program_sink.h"
#include "pipeline/import_pipeline.h"
#include "support/exchange_records.h"
#include "support/raw_records.h"
#include "support/temp_dir.h"
#include "tools/t1asm/t1asm.h"

namespace wxr::fdtest {

using test::TempDir;

// A charstring given as assembler text, encoded and encrypted with four leading bytes by the
// assembler, as "n RD <bytes>".
inline std::string CharstringEntry(std::string_view text, std::string_view rd = "RD") {
    std::vector<std::uint8_t> plain;
    std::string error;
    EXPECT_TRUE(t1asm::EncodeCharstring(text, plain, error)) << error;
    const std::vector<std::uint8_t> bytes = t1asm::EncryptCharstring(plain, 4);
    return std::to_string(bytes.size()) + " " + std::string(rd) + " " + std::string(bytes.begin(), bytes.end());
}

inline std::string NotdefCommands() { return "0 0 hsbw endchar"; }

struct FontText {
    std::string clear;                                 // the cleartext dictionary
    std::string priv;                                  // the encrypted part, plain
    std::string random = std::string("\x11\x22\x33\x44", 4);
    bool hex = true;
};

// The font file written by the assembler from the text, the encrypted part's plain text and
// the usual trailer: PFA (hexadecimal or binary as f.hex says) or PFB.
inline std::string BuildFont(const FontText& f, t1asm::Form form) {
    std::string trailer;
    for (int i = 0; i < 8; ++i) trailer += std::string(64, '0') + "\n";
    trailer += "cleartomark\n";
    t1asm::Options o;
    o.form = form;
    return t1asm::WriteFontFile("%!PS-AdobeFont-1.0: WxrTest 001.000\n" + f.clear + "\ncurrentfile eexec\n", f.priv,
                                trailer, o, f.random);
}
inline std::string BuildPfa(const FontText& f) { return BuildFont(f, f.hex ? t1asm::Form::PfaHex : t1asm::Form::PfaBinary); }
inline std::string BuildPfb(const FontText& f) { return BuildFont(f, t1asm::Form::Pfb); }

// A plain cleartext part; `fontInfo` and `extra` are inserted as given.
inline std::string Clear(std::string_view fontInfo, std::string_view extra = "",
                         std::string_view encoding = "/Encoding StandardEncoding def") {
    std::string s = "11 dict begin\n/FontInfo 20 dict dup begin\n";
    s += fontInfo;
    s += "\nend readonly def\n/FontName /WxrTest-Regular def\n/PaintType 0 def\n/FontType 1 def\n";
    s += "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n";
    s += encoding;
    s += "\n/FontBBox {-10 -250 1000 900} readonly def\n";
    s += extra;
    s += "\ncurrentdict end\n";
    return s;
}

// A Private dictionary with the given entries, one subroutine and the .notdef glyph.
inline std::string Private(std::string_view entries, bool withSubrs = true) {
    std::string s = "dup /Private 12 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
                    "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n";
    s += entries;
    s += "\n";
    if (withSubrs) s += "/Subrs 1 array\ndup 0 " + CharstringEntry("return") + " NP\nND\n";
    s += "2 index /CharStrings 1 dict dup begin\n/.notdef " + CharstringEntry(NotdefCommands()) + " ND\nend\nend\n";
    s += "readonly put\nnoaccess put\ndup /FontName get exch definefont pop\nmark currentfile closefile\n";
    return s;
}

using Record = test::RawRecord;

inline std::int16_t I16(const Record& r, std::size_t at = 0) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(r.data.at(at)) |
                                     (static_cast<std::uint8_t>(r.data.at(at + 1)) << 8));
}
inline std::int32_t I32(const Record& r) {
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<std::uint8_t>(r.data.at(static_cast<std::size_t>(i)));
    return static_cast<std::int32_t>(u);
}
inline float F32(const Record& r, std::size_t index = 0) {
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<std::uint8_t>(r.data.at(4 * index + static_cast<std::size_t>(i)));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
// A text payload without its closing zero (which must be there).
inline std::string Text(const Record& r) {
    EXPECT_FALSE(r.data.empty());
    EXPECT_EQ(r.data.back(), '\0') << "tag " << r.tag;
    return r.data.empty() ? std::string() : r.data.substr(0, r.data.size() - 1);
}

// Every record of an exchange file up to its end record (a test failure when it cannot be
// read to that record).
inline std::vector<Record> ReadRecords(const std::string& path) {
    std::vector<Record> out;
    for (const test::Record& r : test::LoadRecords(path).records) out.push_back({r.tag, r.payload});
    return out;
}

// The records inside group g (between 256 + g and 512 + g), or none when the group is absent.
inline std::vector<Record> Group(const std::vector<Record>& all, std::uint16_t g, bool* present = nullptr) {
    std::vector<Record> out;
    bool in = false, seen = false;
    for (const Record& r : all) {
        if (r.tag == tag::GroupBegin(g)) { in = seen = true; continue; }
        if (r.tag == tag::GroupEnd(g)) { in = false; continue; }
        if (in) out.push_back(r);
    }
    if (present) *present = seen;
    return out;
}

inline const Record* Find(const std::vector<Record>& recs, std::uint16_t t) {
    for (const Record& r : recs)
        if (r.tag == t) return &r;
    return nullptr;
}

inline int CountTag(const std::vector<Record>& recs, std::uint16_t t) {
    int n = 0;
    for (const Record& r : recs) n += r.tag == t;
    return n;
}

// One job set up as the driver sets it up, with the exchange file open around the font program.
struct Rig {
    ImportOptions options{};
    FontHeader header{};
    ImportJob job;
    TempDir dir;
    std::string exchangePath;
    std::vector<Record> records;

    Rig() {
        job.setup.options = &options;
        job.setup.header = &header;
        AllocateJobTables(job);   // the per-job tables, as the driver allocates them
        JobWriter(job).Attach(&job.status);
        exchangePath = dir.path() + "/out.zez";
    }

    void OpenExchange() {
        JobWriter(job).Open(exchangePath);
        JobWriter(job).WriteHeader();
        JobWriter(job).WriteRecordHeader(tag::Open, 0);
        JobWriter(job).WriteRecordHeader(tag::Open2, 0);
    }
    void CloseExchange() {
        JobWriter(job).WriteRecordHeader(tag::Close, 0);
        JobWriter(job).WriteRecordHeader(tag::End, 0);
        JobWriter(job).Close();
        records = ReadRecords(exchangePath);
    }

    // Reads the font program from a file with the exchange file open around it.
    bool ImportFile(const std::string& fontPath) {
        OpenExchange();
        bool ok = ImportPipeline(job).ReadFont(fontPath);
        CloseExchange();
        return ok;
    }
    bool Import(const std::string& fontBytes, std::string_view name = "test.pfa") {
        return ImportFile(dir.write(name, fontBytes));
    }
    bool Import(const FontText& f) { return Import(BuildPfa(f)); }
};

// The font program read alone, by a sink that keeps nothing but the glyph names: the
// reading's own state stays for the test to look at.
struct ReadOnly final : FontProgramSink {
    FontReader reader;
    FontHeader header{};
    FontProgramInfo info;
    std::unique_ptr<NameTable> glyphNames, standardEncoding;
    Diagnostics diag;
    std::vector<std::string> glyphs;
    std::vector<std::vector<std::uint8_t>> charstrings;   // each glyph's bytes as handed on
    std::vector<std::string> readings;                     // the reading's state at each glyph
    std::vector<std::string> subrs;                        // each subroutine's number, bytes and the reading's state

    bool Read(const std::string& path) {
        ProgramFindings found{header, info, glyphNames, standardEncoding, kDefaultMaxGlyphs};
        return ReadFontProgram(reader, path, found, diag, *this);
    }
    void HeaderRead() override {}
    void PrivateBegin(bool) override {}
    void SubrsBegin(std::int32_t) override {}
    void Subr(std::int16_t number, std::vector<std::uint8_t>&& bytes) override {
        subrs.push_back(std::to_string(number) + " [" + std::string(bytes.begin(), bytes.end()) + "] " + ReadingState());
    }
    bool SubrsEnd() override { return true; }
    void CharStringsBegin() override {}
    bool CharString(std::int16_t, std::string_view name, std::span<const std::uint8_t> bytes) override {
        glyphs.emplace_back(name);
        charstrings.emplace_back(bytes.begin(), bytes.end());
        readings.push_back(ReadingState());
        return true;
    }
    void CharStringsEnd() override {}
    std::string ReadingState() const {
        const Tokenizer& t = reader.tok;
        return std::string(t.token.view()) + " class " + std::to_string(t.tokenClass) + " last " +
               std::string(t.lastName.view()) + " values " + std::to_string(t.intValue) + " " +
               std::to_string(t.realValue) + " pushed " + std::to_string(t.pushed) + " at " +
               std::to_string(reader.stream.position) + " " + std::to_string(reader.stream.filePos);
    }
};

}  // namespace wxr::fdtest
