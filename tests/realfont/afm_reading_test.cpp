// Every installed AFM file read as the import reads it, against the token-by-token reading:
// with the token trace on, each token goes through the tokenizer one by one, so neither the
// entries read in place from the file's bytes nor the words looked at ahead are used. The two
// readings must give the same data and the same names in the same slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fontprog/encoding.h"
#include "metrics/readers.h"
#include "metrics/text_reader.h"
#include "model/glyph_table.h"
#include "support/fonts.h"

namespace wxr {
namespace {

struct Reading {
    bool ok = false;
    Diagnostics diag;
    NameTable names{NameSlotsFor(kDefaultMaxGlyphs)};
    AfmMetrics afm;
};

void Read(const std::string& path, bool trace, Reading& r) {
    const ReadingSettings settings{Language::Stored, trace, false};
    TextReader text(settings, Progress{});
    if (trace) testing::internal::CaptureStdout();
    r.ok = ReadAfm(text, r.diag, path, r.names, kDefaultMaxGlyphs, r.afm);
    if (trace) {
        std::fflush(stdout);
        testing::internal::GetCapturedStdout();   // the trace itself is not compared
    }
}

TEST(AfmRealFiles, ReadingInPlaceGivesWhatTheTokenByTokenReadingGives) {
    const std::vector<std::string> files = test::InstalledFilesEndingIn({".afm"});
    WXR_NEED_FONTS(files, "AFM files");
    int read = 0, pairs = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        Reading fast, slow;
        Read(path, false, fast);
        Read(path, true, slow);
        ASSERT_EQ(fast.ok, slow.ok);
        EXPECT_EQ(fast.diag.ErrorCode, slow.diag.ErrorCode);
        for (std::size_t i = 0; i < fast.names.size(); ++i) ASSERT_EQ(fast.names.whole(i), slow.names.whole(i)) << "slot " << i;
        if (!fast.ok) continue;
        ++read;
        const AfmMetrics &a = fast.afm, &b = slow.afm;
        EXPECT_EQ(a.FontName.view(), b.FontName.view());
        EXPECT_EQ(a.FullName.view(), b.FullName.view());
        EXPECT_EQ(a.FamilyName.view(), b.FamilyName.view());
        EXPECT_EQ(a.Weight.view(), b.Weight.view());
        EXPECT_EQ(a.EncodingScheme.view(), b.EncodingScheme.view());
        EXPECT_EQ(a.IsFixedPitch, b.IsFixedPitch);
        EXPECT_EQ(a.ItalicAngle, b.ItalicAngle);
        EXPECT_EQ(a.UnderlinePosition, b.UnderlinePosition);
        EXPECT_EQ(a.UnderlineThickness, b.UnderlineThickness);
        EXPECT_TRUE(std::equal(std::begin(a.FontBBox), std::end(a.FontBBox), std::begin(b.FontBBox)));
        EXPECT_EQ(a.CapHeight, b.CapHeight);
        EXPECT_EQ(a.XHeight, b.XHeight);
        EXPECT_EQ(a.Ascender, b.Ascender);
        EXPECT_EQ(a.Descender, b.Descender);
        EXPECT_EQ(a.charCount, b.charCount);
        EXPECT_EQ(a.slotLimit, b.slotLimit);
        EXPECT_EQ(a.kernPairCount, b.kernPairCount);
        ASSERT_EQ(a.storedPairCount, b.storedPairCount);
        ASSERT_EQ(a.kernPairs.size(), b.kernPairs.size());
        for (std::size_t k = 0; k < a.kernPairs.size(); ++k) {
            ASSERT_EQ(a.kernPairs[k].first, b.kernPairs[k].first) << "pair " << k;
            ASSERT_EQ(a.kernPairs[k].second, b.kernPairs[k].second) << "pair " << k;
            ASSERT_EQ(a.kernPairs[k].amount, b.kernPairs[k].amount) << "pair " << k;
        }
        pairs += a.storedPairCount;
        EXPECT_EQ(a.trackCount, b.trackCount);
        ASSERT_EQ(a.tracks.size(), b.tracks.size());
        for (std::size_t k = 0; k < a.tracks.size(); ++k) {
            EXPECT_EQ(a.tracks[k].degree, b.tracks[k].degree);
            EXPECT_EQ(a.tracks[k].minSize, b.tracks[k].minSize);
            EXPECT_EQ(a.tracks[k].minKern, b.tracks[k].minKern);
            EXPECT_EQ(a.tracks[k].maxSize, b.tracks[k].maxSize);
            EXPECT_EQ(a.tracks[k].maxKern, b.tracks[k].maxKern);
        }
    }
    // The installed files are read, most of them with pairs: a reading that gave nothing
    // for both would prove nothing.
    EXPECT_GT(read, static_cast<int>(files.size()) / 2);
    EXPECT_GT(pairs, 1000);
}

}  // namespace
}  // namespace wxr
