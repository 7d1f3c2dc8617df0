// Whole imports of the sample font with companion files made here: the INF values
// reach the font-info records, the sample's own PFM/AFM reach the kerning groups.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/import_driver.h"
#include "pipeline/import_job.h"
#include "metrics/readers.h"
#include "platform/profile.h"
#include "support/fonts.h"
#include "support/freetype_oracle.h"
#include "support/raw_records.h"
#include "support/recording_screens.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

namespace fs = std::filesystem;

using Rec = test::RawRecord;

// The records of an exchange file, after its 16-byte header.
std::vector<Rec> Records(const std::string& bytes) { return test::ParseRecords(bytes, 16); }

// One import of a copy of the sample font, with the given companion files beside it.
struct SampleImport {
    test::TempDir dir;
    test::ScopedEnv tmpEnv{"TMPDIR", dir.path().c_str()};   // the job's TMPDIR while it lives
    ImportOptions options = ImportOptions::Defaults();
    FontHeader header;
    test::RecordingProgress progress;
    test::RecordingMessages messages;
    std::unique_ptr<Profile> profile;
    ImportJob job;
    std::vector<Rec> recs;
    std::int16_t result = -2;

    SampleImport() {
        test::WriteFile(dir.file("gxw.ini"), "");
        profile = std::make_unique<Profile>(dir.file("gxw.ini"));
        job.setup.options = &options;
        job.setup.header = &header;
        job.setup.profile = profile.get();
        job.setup.progress = &progress;
        job.setup.messages = &messages;
    }

    // companions: extension -> content ("" copies the sample's own file).
    // fixedPitch: the sample's source assembled with isFixedPitch true instead.
    void run(const std::map<std::string, std::string>& companions, bool fixedPitch = false) {
        std::string font = dir.file("Sample.pfb");
        if (fixedPitch) {
            std::string src = test::ReadFile(test::SampleSourcePath());
            const auto at = src.find("/isFixedPitch false");
            ASSERT_NE(at, std::string::npos);
            src.replace(at, 19, "/isFixedPitch true");
            font = test::BuildFont(dir, "Sample.pfb", src);
            ASSERT_FALSE(font.empty());
        } else {
            fs::copy_file(test::SampleFontPath(), font);
        }
        for (const auto& [ext, text] : companions) {
            const std::string to = dir.file("Sample" + ext);
            if (text.empty()) fs::copy_file(fs::path(test::SampleFontPath()).replace_extension(ext), to);
            else test::WriteFile(to, text);
        }
        result = RunImportJob(job, font);
        const std::string out = job.outcome.resultPath();
        if (!out.empty()) recs = Records(test::ReadFile(out));
    }
    std::vector<Rec> only(std::uint16_t tag) const {
        std::vector<Rec> r;
        for (const auto& x : recs)
            if (x.tag == tag) r.push_back(x);
        return r;
    }
    bool has(std::uint16_t tag) const { return !only(tag).empty(); }
};

bool SampleBuilt() { return fs::exists(test::SampleFontPath()); }

TEST(InfRecords, InfValuesReachTheFontInfoRecords) {
    if (!SampleBuilt()) GTEST_SKIP() << "sample font not built";
    struct Case {
        const char* what;
        std::string inf;
        int charSet, family;         // -1: no record
        std::string panose;          // the ten bytes
        int pcl;                     // 1057, -1: none
        std::string vendor;          // 1121, "": none
    };
    const std::string p22 = std::string("\x02\x02", 2) + std::string(8, '\0');
    const std::string p2b = std::string("\x02\x0b", 2) + std::string(8, '\0');
    const std::string p52 = std::string("\x05\x02", 2) + std::string(8, '\0');
    const Case cases[] = {
        {"Pi false, Serif true", "Pi false\nSerif true\n", 0, 16, p22, -1, ""},
        {"Pi false, Serif false", "Pi false\nSerif false\n", 0, 32, p2b, -1, ""},
        {"Pi true", "Pi true\nSerif true\n", 200, 80, p52, -1, ""},
        {"vendor Adbe", "Pi false\nSerif true\nPCLTypefaceID 20771\n", 0, 16, p22, 0x123, "Adbe"},
        {"vendor AGFA", "Pi false\nSerif true\nPCLTypefaceID 4101\n", 0, 16, p22, 5, "AGFA"},
        {"reserved vendor bits only", "Pi false\nSerif true\nPCLTypefaceID 24576\n", 0, 16, p22, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SampleImport imp;
        imp.run({{".inf", c.inf}});
        ASSERT_EQ(imp.result, 0);
        ASSERT_EQ(imp.only(1054).size(), 1u);
        EXPECT_EQ(imp.only(1054)[0].i16(), c.charSet);
        ASSERT_EQ(imp.only(1055).size(), 1u);
        EXPECT_EQ(imp.only(1055)[0].i16(), c.family);
        ASSERT_EQ(imp.only(1118).size(), 1u);
        EXPECT_EQ(imp.only(1118)[0].data, c.panose);
        if (c.pcl < 0) EXPECT_FALSE(imp.has(1057));
        else {
            ASSERT_TRUE(imp.has(1057));
            EXPECT_EQ(imp.only(1057)[0].i16(), c.pcl);
        }
        if (c.vendor.empty()) EXPECT_FALSE(imp.has(1121));
        else {
            ASSERT_TRUE(imp.has(1121));
            EXPECT_EQ(imp.only(1121)[0].data, c.vendor + '\0');
        }
        EXPECT_FALSE(imp.has(1058));
        EXPECT_FALSE(imp.has(1059));
        // No AFM, no PFM: the heights are unset and there are no kerning groups.
        EXPECT_EQ(imp.only(1040)[0].i16(), -32768);
        EXPECT_FALSE(imp.has(263));
        EXPECT_FALSE(imp.has(264));
    }
}

TEST(InfRecords, AFixedPitchFontIsOfTheModernFamily) {
    if (!SampleBuilt()) GTEST_SKIP() << "sample font not built";
    SampleImport imp;
    imp.run({{".inf", "Pi false\nSerif true\n"}}, true);
    ASSERT_EQ(imp.result, 0);
    ASSERT_TRUE(imp.has(1034));
    EXPECT_EQ(imp.only(1034)[0].i16(), 255);
    EXPECT_EQ(imp.only(1055)[0].i16(), 48);
    EXPECT_EQ(imp.only(1118)[0].data, std::string("\x02\x02\x00\x09", 4) + std::string(6, '\0'));
}

TEST(InfRecords, WithoutAnInfThereAreNoInfRecords) {
    if (!SampleBuilt()) GTEST_SKIP() << "sample font not built";
    SampleImport imp;
    imp.run({});
    ASSERT_EQ(imp.result, 0);
    for (int t : {1054, 1055, 1118, 1057, 1058, 1059, 1121, 263, 264})
        EXPECT_FALSE(imp.has(static_cast<std::uint16_t>(t))) << t;
    ASSERT_TRUE(imp.has(1056));
    EXPECT_EQ(imp.only(1056)[0].data, std::string("WXR Sample\0", 11));
}

// The sample font with the companions of the build: PFM (made by wxr-pfmgen), AFM and INF.
TEST(InfRecords, SampleCompanionsGiveKerningAndClassification) {
    if (!SampleBuilt()) GTEST_SKIP() << "sample font not built";
    const std::string afmPath = fs::path(test::SampleFontPath()).replace_extension(".afm").string();
    ASSERT_TRUE(fs::exists(afmPath));
    for (KerningSource k : {KerningSource::Pfm, KerningSource::Afm}) {
        SCOPED_TRACE(k == KerningSource::Pfm ? "kerning pfm" : "kerning afm");
        SampleImport imp;
        imp.options.setKerning(k);
        imp.run({{".pfm", ""}, {".afm", ""}, {".inf", ""}});
        ASSERT_EQ(imp.result, 0);
        // PFM class and face; INF PANOSE, typeface numbers and symbol set.
        EXPECT_EQ(imp.only(1054)[0].i16(), 0);
        EXPECT_EQ(imp.only(1055)[0].i16(), 16);
        EXPECT_EQ(imp.only(1056)[0].data, std::string("WXR Sample\0", 11));
        EXPECT_EQ(imp.only(1118)[0].data, std::string("\x02\x02", 2) + std::string(8, '\0'));
        EXPECT_EQ(imp.only(1057)[0].i16(), 5);
        EXPECT_EQ(imp.only(1121)[0].data, std::string("Adbe\0", 5));
        EXPECT_EQ(imp.only(1058)[0].i16(), 1234);
        EXPECT_EQ(imp.only(1059)[0].data, std::string("0N\0", 3));
        EXPECT_EQ(imp.only(1040)[0].i16(), 715);
        EXPECT_EQ(imp.only(1043)[0].i16(), 500);
        // The PFM holds the nine pairs of the standard-encoded names (Aacute has no code);
        // the AFM those and Aacute's, by its unencoded slot. The amounts are negated;
        // FreeType reads the same pairs from either file.
        const auto pairs = imp.only(1400);
        ASSERT_EQ(pairs.size(), k == KerningSource::Pfm ? 9u : 10u);
        std::map<int, std::string> nameOf;   // the glyph names of the slots above 255
        int slot = -1;
        for (const Rec& r : imp.recs) {
            if (r.tag == 1200) slot = r.i16(0);
            if (r.tag == 1232 && slot > 255) nameOf[slot] = std::string(r.data.c_str());
        }
        auto ft = test::FtFont::Open(test::SampleFontPath());
        ASSERT_NE(ft, nullptr);
        const std::string attached = fs::path(test::SampleFontPath())
                                         .replace_extension(k == KerningSource::Pfm ? ".pfm" : ".afm")
                                         .string();
        ASSERT_EQ(FT_Attach_File(ft->face(), attached.c_str()), 0);
        FT_Select_Charmap(ft->face(), FT_ENCODING_ADOBE_STANDARD);
        const auto glyph = [&](int s) {
            if (s <= 255) return FT_Get_Char_Index(ft->face(), static_cast<FT_ULong>(s));
            return FT_Get_Name_Index(ft->face(), const_cast<char*>(nameOf[s].c_str()));
        };
        for (const Rec& r : pairs) {
            const int a = r.i16(0), b = r.i16(2);
            ASSERT_NE(glyph(a), 0u) << a;
            ASSERT_NE(glyph(b), 0u) << b;
            FT_Vector v{0, 0};
            ASSERT_EQ(FT_Get_Kerning(ft->face(), glyph(a), glyph(b), FT_KERNING_UNSCALED, &v), 0);
            EXPECT_NE(v.x, 0) << a << " " << b;
            EXPECT_EQ(r.i16(4), -v.x) << a << " " << b;
        }
        // Track kerning: the AFM's two entries when the AFM is there (exact values).
        const auto tracks = imp.only(1450);
        ASSERT_EQ(tracks.size(), 2u);
        float maxKern = 0;
        std::memcpy(&maxKern, tracks[0].data.data() + 10, 4);
        EXPECT_EQ(maxKern, -1.5f);
    }
}

TEST(InfRecords, PfmTracksAreUsedWithoutAnAfm) {
    if (!SampleBuilt()) GTEST_SKIP() << "sample font not built";
    SampleImport imp;
    imp.options.setKerning(KerningSource::Afm);   // no AFM: the PFM's pairs and tracks
    imp.run({{".pfm", ""}});
    ASSERT_EQ(imp.result, 0);
    EXPECT_EQ(imp.only(1400).size(), 9u);
    const auto tracks = imp.only(1450);
    ASSERT_EQ(tracks.size(), 2u);
    float maxKern = 0;
    std::memcpy(&maxKern, tracks[0].data.data() + 10, 4);
    EXPECT_EQ(maxKern, -2.0f);   // -1.5 in the AFM, an integer in the PFM (rounded away from zero)
    EXPECT_EQ(imp.only(1040)[0].i16(), -32768);
}

}  // namespace
}  // namespace wxr
