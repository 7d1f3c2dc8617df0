// A job with an exchange file on a temporary path, for the glyph, subroutine and composite
// record tests: tables allocated, options cleared, records read back one by one.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "exchange/exchange_writer.h"
#include "model/job.h"
#include "charstring/outline_builder.h"
#include "exchange/tags.h"
#include "ui/progress.h"

namespace wxr::testing_records {

using Bytes = std::vector<std::uint8_t>;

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
    using OutlineBuilder::OutlineBuilder;
    void Seac(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t) override {}
    void AddPoint(std::int16_t, std::int16_t, std::uint8_t) override {}
    void AddHint(std::int16_t, std::int16_t, HintKind) override {}
    void AddSubrHints(std::int16_t, std::int16_t) override {}
    void HintReplace(std::int16_t, std::int16_t) override {}
    void Closepath() override {}
    void Write(std::int16_t index) override { WriteGlyph(job_, *this, index); }
    void Callsubr(std::int16_t, std::int16_t) override {}
    std::uint16_t PointCount() const override { return d.pointCount; }
};

struct StageRecorder : ProgressScreen {
    std::vector<std::pair<ProgressControl, std::string>> texts;
    void open() override {}
    void close() override {}
    void setText(ProgressControl c, std::string_view t) override { texts.emplace_back(c, std::string(t)); }
    bool pumpCancel() override { return false; }
    bool saw(ProgressControl c, std::string_view t) const {
        for (auto& [k, v] : texts)
            if (k == c && v == t) return true;
        return false;
    }
};

class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/wxr-rec-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/x.zez";
        job.setup.options = &options;
        job.setup.header = &header;
        header.FontBBox[0] = -50;
        header.FontBBox[1] = -250;
        header.FontBBox[2] = 1000;
        header.FontBBox[3] = 900;
        job.tables.glyphNames = std::make_unique<NameTable>();
        job.font.glyphs = std::make_unique<GlyphTable>();
        job.scratch.points.assign(64, OutlinePoint{});
        job.setup.progress = &stages;
        OpenProgressWindow(job);
        JobWriter(job).attach(&job);
        JobWriter(job).Open(path_);
        ASSERT_TRUE(JobWriter(job).IsOk());
    }
    void TearDown() override {
        if (JobWriter(job).isOpen()) JobWriter(job).Close();
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // A stored name as the encoding group leaves it: the name and its zero byte.
    void name(int slot, std::string_view n) {
        std::string s(n);
        s.push_back('\0');
        (*job.tables.glyphNames)[static_cast<std::size_t>(slot)].assign(s);
    }
    void glyphName(std::string_view n) { job.scratch.cs.glyphName.assign(n); }
    // Sets job.scratch.points[1..] and the builder's count.
    void points(DataBuilder& b, const std::vector<OutlinePoint>& pts) {
        job.scratch.points.assign(pts.size() + 8, OutlinePoint{});
        for (std::size_t i = 0; i < pts.size(); ++i) job.scratch.points[i + 1] = pts[i];
        b.d.pointCount = static_cast<std::uint16_t>(pts.size());
    }
    void hstem(int pos, int w) { job.scratch.hhints[static_cast<std::size_t>(++job.scratch.hhintCount)] = Hint{static_cast<std::int16_t>(pos), static_cast<std::int16_t>(w)}; }
    void vstem(int pos, int w) { job.scratch.vhints[static_cast<std::size_t>(++job.scratch.vhintCount)] = Hint{static_cast<std::int16_t>(pos), static_cast<std::int16_t>(w)}; }

    Bytes fileBytes() {
        JobWriter(job).Close();
        std::ifstream in(path_, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Closes the file and reads every record (short form only: the filter writes no other).
    std::vector<Record> records() {
        Bytes b = fileBytes();
        std::vector<Record> out;
        std::size_t i = 0;
        while (i + 4 <= b.size()) {
            Record r;
            r.tag = static_cast<std::uint16_t>(b[i] | (b[i + 1] << 8));
            std::size_t len = static_cast<std::size_t>(b[i + 2] | (b[i + 3] << 8));
            r.payloadPos = static_cast<std::uint32_t>(i + 4);
            EXPECT_LE(i + 4 + len, b.size());
            r.data.assign(b.begin() + static_cast<std::ptrdiff_t>(i + 4), b.begin() + static_cast<std::ptrdiff_t>(std::min(b.size(), i + 4 + len)));
            out.push_back(std::move(r));
            i += 4 + len;
        }
        EXPECT_EQ(i, b.size());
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
    std::string dir_, path_;
};

}  // namespace wxr::testing_records
