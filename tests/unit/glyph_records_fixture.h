// A job with an exchange file on a temporary path, for the glyph, subroutine and composite
// record tests: tables allocated, options cleared, records read back one by one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "exchange/exchange_writer.h"
#include "pipeline/job_writer.h"
#include "pipeline/import_job.h"
#include "charstring/outline_builder.h"
#include "pipeline/charstring_site.h"
#include "pipeline/glyph_output.h"
#include "exchange/tags.h"
#include "support/raw_records.h"
#include "support/recording_screens.h"
#include "support/temp_dir.h"
#include "ui/progress.h"

namespace wxr::testing_records {

using Bytes = std::vector<std::uint8_t>;

// The bytes a GlyphTable entry keeps, for comparing with a record's.
inline Bytes BytesOf(std::span<const std::uint8_t> kept) { return Bytes(kept.begin(), kept.end()); }

struct Record {
    std::uint16_t tag = 0;
    Bytes data;
    std::uint32_t payloadPos = 0;  // file position of the payload's first byte
    std::int16_t i16(std::size_t at = 0) const {
        return static_cast<std::int16_t>(data.at(at) | (data.at(at + 1) << 8));
    }
    std::uint16_t u16(std::size_t at = 0) const { return static_cast<std::uint16_t>(i16(at)); }
    float f32(std::size_t at) const {
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(data.at(at + i)) << (8 * i);
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
};

// One written point as read back: x, y, type.
struct P {
    int x, y, type;
    bool operator==(const P&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const P& p) {
    return o << "(" << p.x << "," << p.y << "," << p.type << ")";
}

inline std::vector<P> PointsOf(const Bytes& b) {
    std::vector<P> out;
    for (std::size_t i = 0; i + 5 <= b.size(); i += 5)
        out.push_back({static_cast<std::int16_t>(b[i] | (b[i + 1] << 8)), static_cast<std::int16_t>(b[i + 2] | (b[i + 3] << 8)), b[i + 4]});
    return out;
}

inline std::vector<std::pair<int, int>> PairsOf(const Bytes& b) {
    std::vector<std::pair<int, int>> out;
    for (std::size_t i = 0; i + 4 <= b.size(); i += 4)
        out.emplace_back(static_cast<std::int16_t>(b[i] | (b[i + 1] << 8)), static_cast<std::int16_t>(b[i + 2] | (b[i + 3] << 8)));
    return out;
}

// A builder whose only job is to carry the builder data to the record writer.
class DataBuilder final : public OutlineBuilder {
public:
    DataBuilder(ImportJob& job, JobCharstringSite& site) : OutlineBuilder(site.context(), 0), job_(job) {}
    void Seac(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t) override {}
    void AddPoint(std::int16_t, std::int16_t, std::uint8_t) override {}
    void AddHint(std::int16_t, std::int16_t, HintKind) override {}
    void HintReplace(std::int16_t, std::int16_t) override {}
    void Write(std::int16_t index) override { WriteGlyph(job_, *this, index); }
    Pen Callsubr(std::int16_t, std::int16_t, Pen pen) override { return pen; }

private:
    ImportJob& job_;
};

using StageRecorder = test::RecordingProgress;

class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        path_ = dir_.file("x.zez");
        job.setup.options = &options;
        job.setup.header = &header;
        header.FontBBox[0] = -50;
        header.FontBBox[1] = -250;
        header.FontBBox[2] = 1000;
        header.FontBBox[3] = 900;
        job.tables.glyphNames = std::make_unique<NameTable>();
        job.font.glyphs = std::make_unique<GlyphTable>();
        scratch.points.assign(64, OutlinePoint{});
        job.setup.progress = &stages;
        OpenProgressWindow(job.setup);
        JobWriter(job).Attach(&job.status);
        JobWriter(job).Open(path_);
        ASSERT_TRUE(JobWriter(job).IsOk());
    }
    void TearDown() override {
        if (JobWriter(job).IsOpen()) JobWriter(job).Close();
    }

    // A stored name as the encoding group leaves it: the name and its zero byte.
    void name(int slot, std::string_view n) {
        std::string s(n);
        s.push_back('\0');
        (*job.tables.glyphNames)[static_cast<std::size_t>(slot)].assign(s);
    }
    void glyphName(std::string_view n) { scratch.cs.glyphName.assign(n); }
    // Sets scratch.points[1..] and the builder's count.
    void points(DataBuilder& b, const std::vector<OutlinePoint>& pts) {
        scratch.points.assign(pts.size() + 8, OutlinePoint{});
        for (std::size_t i = 0; i < pts.size(); ++i) scratch.points[i + 1] = pts[i];
        b.d.pointCount = static_cast<std::uint16_t>(pts.size());
    }
    void hstem(int pos, int w) { scratch.hhints[static_cast<std::size_t>(++scratch.hhintCount)] = Hint{static_cast<std::int16_t>(pos), static_cast<std::int16_t>(w)}; }
    void vstem(int pos, int w) { scratch.vhints[static_cast<std::size_t>(++scratch.vhintCount)] = Hint{static_cast<std::int16_t>(pos), static_cast<std::int16_t>(w)}; }

    Bytes fileBytes() {
        JobWriter(job).Close();
        return test::ReadBytes(path_);
    }
    // Closes the file and reads every record (short form only: the filter writes no other),
    // to the file's last byte.
    std::vector<Record> records() {
        const Bytes b = fileBytes();
        std::size_t end = 0;
        std::vector<Record> out;
        for (const test::RawRecord& r : test::ParseRecords(std::string(b.begin(), b.end()), 0, &end)) {
            EXPECT_LT(r.tag, 0xF000) << "a long-form record";
            out.push_back({r.tag, Bytes(r.data.begin(), r.data.end()), static_cast<std::uint32_t>(r.offset)});
        }
        EXPECT_EQ(end, b.size());
        return out;
    }
    static std::vector<std::uint16_t> tags(const std::vector<Record>& rs) {
        std::vector<std::uint16_t> t;
        for (auto& r : rs) t.push_back(r.tag);
        return t;
    }
    static const Record* find(const std::vector<Record>& rs, std::uint16_t t, int nth = 0) {
        for (auto& r : rs)
            if (r.tag == t && nth-- == 0) return &r;
        return nullptr;
    }

    ImportOptions options;
    FontHeader header;
    StageRecorder stages;
    ImportJob job;
    CharstringScratch scratch;     // the written glyphs' points and hints
    JobCharstringSite site{job, scratch};   // the context the written glyphs' builders carry
    test::TempDir dir_;
    std::string path_;
};

}  // namespace wxr::testing_records
