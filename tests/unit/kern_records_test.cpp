// The kern-pair and track-kern groups, written into a file and read back byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "exchange/exchange_writer.h"
#include "pipeline/job_writer.h"
#include "pipeline/import_job.h"
#include "support/raw_records.h"
#include "exchange/records.h"
#include "support/companion_reads.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

using Rec = test::RawRecord;

// Afm, Pfm and None each set one option flag in KernJob; Neither sets no flag, which is a
// different case from None.
enum class Kern { Afm, Pfm, None, Neither };

// One job with the chosen sources, a writer on a temporary file, and the records read back.
struct KernJob {
    ImportOptions options;
    FontHeader header;
    // The job's setup points at options and header in this same object, so a copied KernJob would
    // still point into the one it was copied from.
    ImportJob job;
    std::string path;

    explicit KernJob(Kern k, float matrix0 = 0.001f) {
        char tmpl[] = "/tmp/wxr-kern-XXXXXX";
        const int fd = mkstemp(tmpl);
        EXPECT_GE(fd, 0);
        // mkstemp has already created the file and put the final name into tmpl; only the name is
        // needed, because the job writer opens the file by path.
        close(fd);
        path = tmpl;
        if (k == Kern::Afm) options.set(opt::KernAfm, true);
        if (k == Kern::Pfm) options.set(opt::KernPfm, true);
        if (k == Kern::None) options.set(opt::KernNone, true);
        header.FontMatrix[0] = matrix0;
        job.setup.options = &options;
        job.setup.header = &header;
        // The policy is resolved from the options, so the kerning flag has to be set before this
        // line.
        job.policy = ResolvePolicy(&options, job.setup.settings);   // as the font's pipeline resolves it
    }
    ~KernJob() { unlink(path.c_str()); }

    // With stored left at -1 both counts equal the list's size; three pairs with stored 2 give
    // kernPairCount 3 and storedPairCount 2. An AFM that is already there is kept.
    void afmPairs(std::vector<KernPair> pairs, int stored = -1) {
        if (!job.tables.afm) job.tables.afm = std::make_unique<AfmMetrics>();
        job.tables.afm->kernPairCount = static_cast<std::int16_t>(pairs.size());
        job.tables.afm->storedPairCount = static_cast<std::int16_t>(stored < 0 ? static_cast<int>(pairs.size()) : stored);
        // The move comes last because both counts are read from pairs first.
        job.tables.afm->kernPairs = std::move(pairs);
    }
    void pfmPairs(std::vector<PfmKernPair> pairs) {
        if (!job.tables.pfm) job.tables.pfm = std::make_unique<PfmMetrics>();
        job.tables.pfm->pairs = std::move(pairs);
    }

    // Attaches the status, opens the file, writes the kerning groups and closes before reading
    // back. Each step makes a new JobWriter over the same job, so the steps share their state
    // through the job.
    std::vector<Rec> write() {
        JobWriter(job).Attach(&job.status);
        JobWriter(job).Open(path);
        test::WriteKerning(job);
        JobWriter(job).Close();
        const std::string b = test::ReadFile(path);
        std::size_t p = 0;
        std::vector<Rec> out = test::ParseRecords(b, 0, &p);
        // The parser must stop exactly at the end of the file; stray bytes after the last record
        // fail here. An empty file passes with p at 0 and gives no records.
        EXPECT_EQ(p, b.size());
        return out;
    }
};

std::vector<std::uint16_t> Tags(const std::vector<Rec>& r) {
    std::vector<std::uint16_t> t;
    for (const auto& x : r) t.push_back(x.tag);
    return t;
}

// From 0.0015 up the scale is the matrix value over 0.001, below that it is 1. The amount is the
// negated kern divided by the scale, with halves going to the even number: 0.004 gives scale 4,
// and -10 becomes 10 / 4 = 2.5, written as 2.
TEST(KernRecords, AmountIsTheNegatedPairOverTheMatrixScale) {
    struct Case { float m0; int k; int expected; };
    const Case cases[] = {
        {0.001f, -80, 80},      // scale 1
        {0.002f, -80, 40},      // scale 2
        {0.000488f, -80, 80},   // below 0.0015: scale 1, however small
        {0.0014f, -80, 80},
        {0.0015f, -30, 20},     // 0.0015 is the first matrix that scales
        {0.002f, -5, 2},        // 2.5: halves to even
        {0.002f, -7, 4},        // 3.5
        {0.002f, 3, -2},        // -1.5
        {0.004f, -10, 2},       // 2.5
        {0.001f, 120, -120},
        {0.001f, -32768, -32768},   // 32768 kept in 16 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "matrix " << c.m0 << " kern " << c.k);
        KernJob kj(Kern::Afm, c.m0);
        kj.afmPairs({{65, 86, static_cast<std::int16_t>(c.k)}});
        const auto r = kj.write();
        // One pair gives three records: 263 opens the group, 1400 holds the pair and 519 closes
        // it. The ASSERT stops the test before a missing record is indexed.
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[0].tag, 263);
        ASSERT_EQ(r[1].tag, 1400);
        ASSERT_EQ(r[1].data.size(), 6u);
        EXPECT_EQ(r[1].u16(0), 65);
        EXPECT_EQ(r[1].u16(2), 86);
        EXPECT_EQ(r[1].i16(4), c.expected);
        EXPECT_EQ(r[2].tag, 519);
    }
}

TEST(KernRecords, SourceFollowsTheKerningChoiceWithFallBacks) {
    // AFM pair: (1, 2, -10) gives amount 10; PFM pair: (3, 4, -20) gives 20.
    struct Case { Kern k; bool afm, pfm; std::vector<int> amounts; bool group; };
    const Case cases[] = {
        {Kern::Afm, true, true, {10}, true},
        {Kern::Afm, false, true, {20}, true},
        {Kern::Pfm, true, true, {20}, true},
        {Kern::Pfm, true, false, {10}, true},    // pfm chosen, only an AFM: the AFM pairs
        {Kern::None, true, true, {}, false},
        {Kern::Neither, true, true, {}, true},   // no flag: an empty group
        {Kern::Afm, false, false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "choice " << static_cast<int>(c.k) << " afm " << c.afm << " pfm " << c.pfm);
        KernJob kj(c.k);
        if (c.afm) kj.afmPairs({{1, 2, -10}});
        if (c.pfm) kj.pfmPairs({{3, 4, -20}});
        const auto r = kj.write();
        std::vector<int> amounts;
        for (const auto& x : r)
            if (x.tag == 1400) amounts.push_back(x.i16(4));
        EXPECT_EQ(amounts, c.amounts);
        // An empty amounts list alone can't tell an empty group from no group, so the opening
        // record is checked too. Neither expects the group and None does not; the empty check must
        // come before front().
        const bool hasGroup = !r.empty() && r.front().tag == 263;
        EXPECT_EQ(hasGroup, c.group);
    }
}

TEST(KernRecords, OnlyTheStoredAfmPairsAreWritten) {
    KernJob kj(Kern::Afm);
    // Declared 3, stored 2: the zero third entry is not written.
    kj.afmPairs({{65, 86, -80}, {86, 65, -60}, {0, 0, 0}}, 2);
    const auto r = kj.write();
    EXPECT_EQ(Tags(r), (std::vector<std::uint16_t>{263, 1400, 1400, 519}));
    EXPECT_EQ(r[2].u16(0), 86);
    EXPECT_EQ(r[2].i16(4), 60);
}

// Codes above 127 show that widening does not carry a sign: 200 taken as a signed byte would read
// back as 65480. The matrix gives scale 2, so -100 becomes 50 and 7 becomes -3.5, written as -4.
TEST(KernRecords, PfmCodesAreOneByteCodesWidenedTo16Bits) {
    KernJob kj(Kern::Pfm, 0.002f);
    kj.pfmPairs({{200, 255, -100}, {32, 46, 7}});
    const auto r = kj.write();
    ASSERT_EQ(Tags(r), (std::vector<std::uint16_t>{263, 1400, 1400, 519}));
    EXPECT_EQ(r[1].u16(0), 200);
    EXPECT_EQ(r[1].u16(2), 255);
    EXPECT_EQ(r[1].i16(4), 50);
    EXPECT_EQ(r[2].i16(4), -4);   // -3.5 to even
}

TEST(KernRecords, AfmTracksAreCopiedExactlyAndNeverScaled) {
    KernJob kj(Kern::Afm, 0.002f);
    // An empty pair list still creates the AFM, which is why an empty 263 and 519 group comes
    // before the tracks.
    kj.afmPairs({});
    kj.job.tables.afm->trackCount = 2;
    kj.job.tables.afm->tracks = {{-1, 6, 0.0f, 72, -1.5f}, {-2, 8, -0.25f, 48, -3.0f}};
    kj.pfmPairs({});
    // trackSize counts bytes, 10 for each track of five 16-bit values; the two tracks of the next
    // test need 20.
    kj.job.tables.pfm->trackSize = 10;
    kj.job.tables.pfm->tracks = {{9, 9, 9, 9, 9}};   // the AFM's tracks win
    const auto r = kj.write();
    ASSERT_EQ(Tags(r), (std::vector<std::uint16_t>{263, 519, 264, 1450, 1450, 520}));
    const Rec& t = r[4];
    // A track record is three 16-bit numbers and two 4-byte floats, 14 bytes in all, with the
    // floats at offsets 4 and 10. The value -0.25 comes back unchanged although the matrix would
    // give pairs scale 2.
    ASSERT_EQ(t.data.size(), 14u);
    EXPECT_EQ(t.i16(0), -2);
    EXPECT_EQ(t.i16(2), 8);
    EXPECT_EQ(t.f32(4), -0.25f);
    EXPECT_EQ(t.i16(8), 48);
    EXPECT_EQ(t.f32(10), -3.0f);
}

// The third and fifth PFM values are integers in the table but floats in the record, so -1 and -7
// read back as -1.0 and -7.0; the other three stay 16-bit integers.
TEST(KernRecords, PfmTracksAreConvertedToSinglePrecision) {
    KernJob kj(Kern::Afm);
    kj.afmPairs({});   // an AFM without tracks: the PFM's are written
    kj.pfmPairs({});
    kj.job.tables.pfm->trackSize = 20;
    kj.job.tables.pfm->tracks = {{-1, 6, -1, 72, -7}, {-3, 10, -2, 40, -9}};
    const auto r = kj.write();
    ASSERT_EQ(Tags(r), (std::vector<std::uint16_t>{263, 519, 264, 1450, 1450, 520}));
    EXPECT_EQ(r[3].i16(0), -1);
    EXPECT_EQ(r[3].f32(4), -1.0f);
    EXPECT_EQ(r[3].i16(8), 72);
    EXPECT_EQ(r[3].f32(10), -7.0f);
    EXPECT_EQ(r[4].i16(2), 10);
    EXPECT_EQ(r[4].f32(10), -9.0f);
}

TEST(KernRecords, NoTrackGroupWithoutTracks) {
    KernJob kj(Kern::None);
    kj.afmPairs({{1, 2, 3}});
    EXPECT_TRUE(kj.write().empty());   // kerning none, no tracks: nothing at all

    KernJob none(Kern::Afm);           // no metrics files: nothing at all
    EXPECT_TRUE(none.write().empty());
}

}  // namespace
}  // namespace wxr
