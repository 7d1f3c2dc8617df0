// The PFM reader on files made here byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "pipeline/import_job.h"
#include "metrics/readers.h"
#include "support/companion_reads.h"

namespace wxr {
namespace {

// Builds PFM files in memory, writes each to a temporary file and compares what ReadPfm returns
// with what went in. A test fills a PfmFile, changing just the fields it is about; Build turns it
// into bytes and works out the offsets as it appends each part; Read stores the bytes, runs the
// reader and returns the record with the job's error code and text. Wrong offsets and counts are
// written as given, so the damage reaches the reader while the rest of the file stays well formed.
struct PfmPair { std::uint8_t a, b; std::int16_t k; };
struct PfmTrack { std::int16_t deg, minSize, minKern, maxSize, maxKern; };

// What the test file holds. Offsets that are not 0 in the *At fields replace the
// computed ones, so that a table can be made to point anywhere.
struct PfmFile {
    std::uint16_t dfType = 0x81;
    std::uint8_t first = 32, last = 126;
    std::uint8_t charSet = 0, pitchAndFamily = 0x21;
    bool extMetrics = true;
    std::uint32_t etmAt = 0, pairAt = 0, trackAt = 0, faceAt = 0;
    std::vector<PfmPair> pairs = {{65, 86, -80}, {86, 65, -70}, {84, 111, -55}};
    int countWord = -1;        // -1: the number of pairs (dfType 0x81)
    int etmKernPairs = -1;     // -1: pairs (0x81) or 4 x pairs (0x80)
    std::vector<PfmTrack> tracks;
    std::string face = "Sample Face", device = "PostScript", driver = "Sample-Regular";
    std::size_t padTo = 0;     // zero bytes appended up to this size
    std::size_t cutTo = 0;     // the file is cut to this size when not 0
};

// Stores the low byte first and overwrites bytes that must already exist; it does not grow the
// string. Negative values come out in two's complement: -80 becomes B0 FF.
void Put16(std::string& b, std::size_t at, int v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::size_t Append16(std::string& b, int v) {
    b.append(2, '\0');
    Put16(b, b.size() - 2, v);
    return b.size() - 2;
}

// Header fields sit at fixed places, and the offsets stored in them are patched in once each
// part's position is known. With the default fields the extension starts at 117, the extended text
// metrics at 147, the device name at 199, the face name at 210, the driver text at 222 and the
// pair table at 237; the file is 251 bytes long.
std::string Build(const PfmFile& p) {
    std::string b(117, '\0');
    Put16(b, 0, 0x100);
    Put16(b, 66, p.dfType);
    b[85] = static_cast<char>(p.charSet);
    b[90] = static_cast<char>(p.pitchAndFamily);
    b[95] = static_cast<char>(p.first);
    b[96] = static_cast<char>(p.last);
    // One word for each character from first to last and one more: 32 to 126 gives 96 words, 192
    // bytes, which moves the extension from 117 to 309. The filler is not zero, so a reader that
    // looks for the extension at 117 in this layout meets wrong values.
    if (p.dfType == 0x80) b.append(static_cast<std::size_t>(p.last - p.first + 2) * 2, '\x11');  // widths
    const std::size_t ext = b.size();
    b.append(30, '\0');
    Put16(b, ext, 30);
    std::size_t etm = 0;
    if (p.extMetrics) {
        etm = b.size();
        b.append(52, '\0');
        Put16(b, etm, 52);
        const int kp = p.etmKernPairs >= 0 ? p.etmKernPairs
                       : static_cast<int>(p.pairs.size()) * (p.dfType == 0x80 ? 4 : 1);
        Put16(b, etm + 48, kp);
        Put16(b, etm + 50, static_cast<int>(p.tracks.size()));
    }
    // Without extended metrics etm is still 0, so the stored offset is 0 unless etmAt replaces it.
    Put32(b, ext + 2, p.etmAt ? p.etmAt : static_cast<std::uint32_t>(etm));
    Put32(b, 101, static_cast<std::uint32_t>(b.size()));
    b += p.device + '\0';
    Put32(b, 105, p.faceAt ? p.faceAt : static_cast<std::uint32_t>(b.size()));
    b += p.face + '\0';
    Put32(b, ext + 22, static_cast<std::uint32_t>(b.size()));
    b += p.driver + '\0';
    if (!p.pairs.empty()) {
        // With no pairs neither the offset nor the table is written, and the offset stays 0 from
        // the zero fill.
        Put32(b, ext + 14, p.pairAt ? p.pairAt : static_cast<std::uint32_t>(b.size()));
        if (p.dfType != 0x80) Append16(b, p.countWord >= 0 ? p.countWord : static_cast<int>(p.pairs.size()));
        for (const auto& x : p.pairs) {
            b += static_cast<char>(x.a);
            b += static_cast<char>(x.b);
            Append16(b, x.k);
        }
    }
    if (!p.tracks.empty()) {
        Put32(b, ext + 18, p.trackAt ? p.trackAt : static_cast<std::uint32_t>(b.size()));
        Append16(b, static_cast<int>(p.tracks.size()));
        for (const auto& t : p.tracks) {
            for (int v : {t.deg, t.minSize, t.minKern, t.maxSize, t.maxKern}) Append16(b, v);
        }
    }
    // Padding comes after all the tables, so it changes the file's size without moving any offset.
    if (p.padTo > b.size()) b.append(p.padTo - b.size(), '\0');
    if (p.cutTo) b.resize(p.cutTo);
    return b;
}

struct Result {
    bool ok = false;
    PfmMetrics rec;
    std::int16_t code = 0;
    std::string text;
};

// Makes a file of its own for each call and deletes it before returning, so the result has to
// stand without it. The strict level must be set before the reader runs. The checks here are
// EXPECT, since a fatal googletest assertion cannot be used in a function that returns a value.
Result Read(const std::string& bytes, std::int16_t strict = 0) {
    char tmpl[] = "/tmp/wxr-pfm-XXXXXX";
    const int fd = mkstemp(tmpl);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    ImportJob job;
    job.status.StrictLevel = strict;
    Result r;
    r.ok = test::ReadPfm(job, tmpl, r.rec);
    unlink(tmpl);
    r.code = job.status.ErrorCode;
    r.text = job.status.ErrorText;
    return r;
}

TEST(PfmReader, PairsTracksTextsAndClassOfAWellFormedFile) {
    PfmFile p;
    p.charSet = 2;
    p.pitchAndFamily = 0x51;
    p.tracks = {{-1, 6, 0, 72, -2}, {-2, 8, -1, 48, -4}};
    const Result r = Read(Build(p));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.rec.charSet(), 2);
    EXPECT_EQ(r.rec.pitchAndFamily(), 0x51);
    EXPECT_EQ(r.rec.faceName, "Sample Face");
    EXPECT_EQ(r.rec.deviceName, "PostScript");
    EXPECT_EQ(r.rec.driverInfo, "Sample-Regular");
    ASSERT_EQ(r.rec.pairs.size(), 3u);
    EXPECT_EQ(r.rec.pairs[0].first, 65);
    EXPECT_EQ(r.rec.pairs[0].second, 86);
    EXPECT_EQ(r.rec.pairs[0].amount, -80);
    EXPECT_EQ(r.rec.pairs[2].first, 84);
    EXPECT_EQ(r.rec.pairs[2].amount, -55);
    // Byte 48 is the low byte of the count word, enough for a count below 256.
    EXPECT_EQ(r.rec.extTextMetrics[48], 3);   // etmKernPairs holds the number of pairs
    // The size is in bytes: two tracks of five 16-bit words each.
    ASSERT_EQ(r.rec.trackSize, 20);
    ASSERT_EQ(r.rec.tracks.size(), 2u);
    EXPECT_EQ(r.rec.tracks[1].degree, -2);
    EXPECT_EQ(r.rec.tracks[1].minSize, 8);
    EXPECT_EQ(r.rec.tracks[1].minAmount, -1);
    EXPECT_EQ(r.rec.tracks[1].maxSize, 48);
    EXPECT_EQ(r.rec.tracks[1].maxAmount, -4);
    EXPECT_EQ(r.code, 0);
}

TEST(PfmReader, OldLayoutReadsPairBytesFromTheTableOffset) {
    PfmFile p;
    p.dfType = 0x80;          // extension after the width table, no count word
    // The count is in bytes here, and a pair takes 4. The file holds four pairs, 16 bytes, so the
    // last one, {1, 2, 3}, must be left out.
    p.etmKernPairs = 12;      // 12 bytes: three pairs
    p.pairs = {{65, 86, -80}, {86, 65, -70}, {84, 111, -55}, {1, 2, 3}};
    const Result r = Read(Build(p));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.rec.pairs.size(), 3u);
    EXPECT_EQ(r.rec.pairs[1].first, 86);
    EXPECT_EQ(r.rec.pairs[1].amount, -70);
    EXPECT_EQ(r.rec.faceName, "Sample Face");
    EXPECT_EQ(r.rec.driverInfo, "Sample-Regular");
}

// Files whose pair table is unusable: the file is still used, without pairs.
TEST(PfmReader, UnusablePairTablesGiveNoPairs) {
    struct Case { const char* what; PfmFile file; };
    std::vector<Case> cases;
    {
        PfmFile p; p.countWord = 4;   // etmKernPairs stays 3
        cases.push_back({"count word differs from etmKernPairs", p});
    }
    {
        PfmFile p; p.pairAt = 60000;
        cases.push_back({"table offset past the end", p});
    }
    {
        // Both counts are 200, so they agree and only the size is wrong: 2 + 200 * 4 bytes from
        // offset 237 run far beyond the 251 bytes of the file.
        PfmFile p; p.countWord = 200; p.etmKernPairs = 200;
        cases.push_back({"table runs past the end", p});
    }
    {
        PfmFile p; p.extMetrics = false;
        cases.push_back({"no extended text metrics", p});
    }
    {
        PfmFile p; p.etmAt = 50000;
        cases.push_back({"extended text metrics past the end", p});
    }
    {
        // 400 bytes would be 100 pairs; the table starts at 429 and the file ends at 441.
        PfmFile p; p.dfType = 0x80; p.etmKernPairs = 400;
        cases.push_back({"old layout, pair bytes past the end", p});
    }
    {
        PfmFile p; p.dfType = 0x42;
        cases.push_back({"unknown dfType", p});
    }
    // Face name and pitch are checked as well, to show that a bad pair table costs the file
    // nothing but its pairs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = Read(Build(c.file));
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.rec.pairs.empty());
        EXPECT_EQ(r.rec.faceName, "Sample Face");
        EXPECT_EQ(r.rec.pitchAndFamily(), 0x21);
    }
}

TEST(PfmReader, TracksNeedExtendedMetricsAndMustFitTheFile) {
    PfmFile p;
    p.tracks = {{0, 6, -1, 72, -3}};
    {
        const Result r = Read(Build(p));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.rec.trackSize, 10);
        ASSERT_EQ(r.rec.tracks.size(), 1u);
        EXPECT_EQ(r.rec.tracks[0].maxAmount, -3);
    }
    {
        PfmFile q = p;
        q.trackAt = 40000;
        const Result r = Read(Build(q));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.rec.trackSize, 0);
        EXPECT_TRUE(r.rec.tracks.empty());
        EXPECT_EQ(r.rec.pairs.size(), 3u);
    }
    {
        PfmFile q = p;
        // etmKernPairs stays 3, so the two counts disagree and the pairs are dropped.
        q.countWord = 5;   // a bad pair table does not take the tracks with it
        const Result r = Read(Build(q));
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.rec.pairs.empty());
        EXPECT_EQ(r.rec.trackSize, 10);
    }
}

TEST(PfmReader, TextsPastTheEndAreEmpty) {
    PfmFile p;
    p.faceAt = 70000;
    Result r = Read(Build(p));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.rec.faceName, "");
    EXPECT_EQ(r.rec.deviceName, "PostScript");

    // A face name with no zero byte before the end of the file.
    PfmFile q;
    // With no pairs or tracks, the driver text is the last part of the file, right behind the face
    // name; empty, it is just its zero byte.
    q.pairs.clear();
    q.driver = "";
    std::string b = Build(q);
    b.resize(b.size() - 2);   // drops the driver text's zero and the face's zero
    r = Read(b);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.rec.faceName, "");

    // At most 80 characters.
    PfmFile l;
    l.face = std::string(100, 'F');
    r = Read(Build(l));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.rec.faceName, std::string(80, 'F'));
}

TEST(PfmReader, RejectedFiles) {
    struct Case { const char* what; std::string bytes; };
    PfmFile big; big.padTo = 65536;
    PfmFile reversed; reversed.first = 32; reversed.last = 31;
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"65536 bytes", Build(big)},
        {"dfFirstChar above dfLastChar", Build(reversed)},
        {"shorter than the header", std::string(50, '\x01')},
    };
    // At strict level 0 a rejected file leaves no error code, so the return value alone tells the
    // caller.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = Read(c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.code, 0);
    }
    // The largest size accepted, one byte below the rejected case above.
    PfmFile limit; limit.padTo = 65535;
    EXPECT_TRUE(Read(Build(limit)).ok);

    // Calls ReadPfm directly, because Read always creates the file it passes on.
    ImportJob job;
    PfmMetrics rec;
    EXPECT_FALSE(test::ReadPfm(job, "/nonexistent/dir/X.pfm", rec));
}

TEST(PfmReader, StrictModeReportsAReversedCharacterRange) {
    PfmFile p;
    p.first = 32;
    p.last = 31;
    // The same range is refused without a code at level 0; level 1 adds the code and the message.
    const Result r = Read(Build(p), 1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, 8439);
    EXPECT_EQ(r.text, "Неправильный PFM - пропускаю.");
}

}  // namespace
}  // namespace wxr
