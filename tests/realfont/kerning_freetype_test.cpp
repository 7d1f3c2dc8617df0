// Kern pairs, track kerning and AFM heights of real fonts, compared with what FreeType
// reads from the same metrics files (FT_Attach_File).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <cstdlib>
#include <dirent.h>
#include <sstream>
#include <string>
#include <vector>

#include "app/import_driver.h"
#include "exchange/exchange_writer.h"
#include "pipeline/job_writer.h"
#include "pipeline/import_job.h"
#include "exchange/records.h"
#include "metrics/readers.h"
#include "support/companion_reads.h"
#include "platform/profile.h"
#include "resources/strings.h"
#include "support/fonts.h"
#include "support/freetype_oracle.h"
#include "support/raw_records.h"
#include "support/recording_screens.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) { return test::ReadFile(path); }

// What the test reads from an AFM text on its own.
struct AfmText {
    std::map<std::string, int> code;   // N name -> lowest C code (0..255 only)
    std::vector<std::string> names;    // every N name of the character metrics, in order
    struct Kpx { std::string a, b; int k; };
    std::vector<Kpx> kpx;
    std::map<std::string, long long> values;  // Ascender, Descender, CapHeight, XHeight
    std::string encoding;
};

AfmText ParseAfm(const std::string& path) {
    AfmText t;
    std::istringstream in(Slurp(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string k;
        l >> k;
        if (k == "C") {
            int c = -1;
            l >> c;
            std::string w;
            while (l >> w)
                if (w == "N") {
                    std::string n;
                    l >> n;
                    t.names.push_back(n);
                    // A name listed under several codes is found at its lowest one.
                    if (c >= 0 && c <= 255 && !t.code.count(n)) t.code[n] = c;
                }
        } else if (k == "KPX") {
            AfmText::Kpx p;
            l >> p.a >> p.b >> p.k;
            t.kpx.push_back(p);
        } else if (k == "Ascender" || k == "Descender" || k == "CapHeight" || k == "XHeight") {
            long long v = 0;
            l >> v;
            t.values[k] = v;
        } else if (k == "EncodingScheme") {
            l >> t.encoding;
        }
    }
    return t;
}

using Rec = test::RawRecord;

// Records of a file from offset `from` (16 for an exchange file with its header).
std::vector<Rec> Records(const std::string& path, std::size_t from) { return test::ParseRecords(Slurp(path), from); }

std::vector<Rec> Only(const std::vector<Rec>& r, std::uint16_t tag) {
    std::vector<Rec> o;
    for (const auto& x : r)
        if (x.tag == tag) o.push_back(x);
    return o;
}

// A FreeType face with one metrics file attached.
struct FtKern {
    std::unique_ptr<test::FtFont> font;
    bool ok = false;
    FtKern(const std::string& fontPath, const std::string& metrics) {
        font = test::FtFont::Open(fontPath);
        ok = font && FT_Attach_File(font->face(), metrics.c_str()) == 0;
    }
    FT_Face face() const { return font->face(); }
    long kern(FT_UInt a, FT_UInt b) const {
        FT_Vector v{0, 0};
        EXPECT_EQ(FT_Get_Kerning(face(), a, b, FT_KERNING_UNSCALED, &v), 0);
        return v.x;
    }
    FT_UInt byName(const std::string& n) const {
        return FT_Get_Name_Index(face(), const_cast<char*>(n.c_str()));
    }
    // Glyph of a character code through the font's own encoding (FreeType's
    // PostScript charmap, as for PFM pairs).
    FT_UInt byCode(int code) const {
        for (int i = 0; i < face()->num_charmaps; ++i)
            if (face()->charmaps[i]->platform_id == 7) {
                FT_Set_Charmap(face(), face()->charmaps[i]);
                return FT_Get_Char_Index(face(), static_cast<FT_ULong>(code));
            }
        return 0;
    }
};

enum class Source { Afm, Pfm };

// The readers and the kern writer in-process: the metrics file(s) read into a job,
// the groups written by a writer on a temporary file.
std::vector<Rec> KernInProcess(const std::string& pfm, const std::string& afm, Source kerning, float matrix0) {
    ImportOptions options;
    options.set(kerning == Source::Afm ? opt::KernAfm : opt::KernPfm, true);
    FontHeader header;
    header.FontMatrix[0] = matrix0;
    ImportJob job;
    job.setup.options = &options;
    job.setup.header = &header;
    job.tables.afmNames = std::make_unique<NameTable>();
    if (!pfm.empty()) {
        auto rec = std::make_unique<PfmMetrics>();
        if (test::ReadPfm(job, pfm, *rec)) job.tables.pfm = std::move(rec);
        EXPECT_TRUE(job.tables.hasPfm()) << pfm;
    }
    job.status.ErrorCode = 0;
    if (!afm.empty()) {
        job.tables.afm = test::ReadAfm(job, afm);
        EXPECT_TRUE(job.tables.hasAfm()) << afm;
    }
    job.status.ErrorCode = 0;
    test::TempDir dir;
    const std::string out = dir.file("kern.bin");
    JobWriter(job).Attach(&job.status);
    JobWriter(job).Open(out);
    test::WriteKerning(job);
    JobWriter(job).Close();
    return Records(out, 0);
}

struct Tally {
    long pairs = 0;
    long fonts = 0;
};

// Every 1400 record of an AFM source against FreeType with the AFM attached: the
// records are the KPX lines whose two names have codes other than 0, in order.
void CheckAfmPairs(const std::vector<Rec>& pairs, const AfmText& afm, const FtKern& ft,
                   const std::map<std::string, int>& codeOf, Tally& t) {
    std::size_t i = 0;
    for (const auto& p : afm.kpx) {
        auto a = codeOf.find(p.a), b = codeOf.find(p.b);
        if (a == codeOf.end() || b == codeOf.end() || a->second == 0 || b->second == 0) continue;
        ASSERT_LT(i, pairs.size()) << "missing pair " << p.a << " " << p.b;
        const Rec& r = pairs[i++];
        EXPECT_EQ(r.u16(0), a->second) << p.a << " " << p.b;
        EXPECT_EQ(r.u16(2), b->second) << p.a << " " << p.b;
        const long ftk = ft.kern(ft.byName(p.a), ft.byName(p.b));
        EXPECT_EQ(r.i16(4), -ftk) << p.a << " " << p.b;
        ++t.pairs;
    }
    EXPECT_EQ(i, pairs.size());
}

// The codes the AFM pairs are written with: with AdobeStandardEncoding the standard
// codes of the names (FreeType's own standard encoding table), and for each name the
// encoding lacks, in the order of the character metrics, the lowest code left free from 1
// up to the 640 slots; otherwise the AFM's C values.
std::map<std::string, int> CodesOf(const AfmText& afm, const FtKern& ft) {
    if (afm.encoding != "AdobeStandardEncoding") return afm.code;
    std::map<std::string, int> codeOf;
    FT_Select_Charmap(ft.face(), FT_ENCODING_ADOBE_STANDARD);
    char name[64];
    for (int c = 1; c < 256; ++c) {
        const FT_UInt g = FT_Get_Char_Index(ft.face(), static_cast<FT_ULong>(c));
        if (g != 0 && FT_Get_Glyph_Name(ft.face(), g, name, sizeof name) == 0 && !codeOf.count(name))
            codeOf[name] = c;
    }
    EXPECT_EQ(codeOf["A"], 65);
    std::set<int> taken;
    for (const auto& [n, c] : codeOf) taken.insert(c);
    int next = 1;
    for (const std::string& n : afm.names) {
        if (codeOf.count(n)) continue;
        while (taken.count(next)) ++next;
        if (next > 640) break;
        codeOf[n] = next;
        taken.insert(next);
    }
    return codeOf;
}

// Records 1040..1043 hold the AFM's Ascender, Descender, CapHeight and XHeight.
void CheckHeights(const std::vector<Rec>& recs, const AfmText& afm) {
    for (auto [tag, key] : {std::pair{1040, "Ascender"}, std::pair{1041, "Descender"},
                            std::pair{1042, "CapHeight"}, std::pair{1043, "XHeight"}}) {
        const auto r = Only(recs, static_cast<std::uint16_t>(tag));
        ASSERT_EQ(r.size(), 1u) << tag;
        // A value outside 16 bits keeps its low 16 bits (eusb10: Descender -2147483648 gives 0).
        auto it = afm.values.find(key);
        const int want = it == afm.values.end() ? -32768
                                                : static_cast<std::int16_t>(static_cast<std::uint16_t>(it->second & 0xFFFF));
        EXPECT_EQ(r[0].i16(0), want) << key;
    }
}

struct AmsFont {
    std::string pfb, pfm, afm;
};

std::vector<AmsFont> AmsWithBoth() {
    std::vector<AmsFont> out;
    const std::string type1 = "/type1/public/amsfonts/";
    const std::string afmRoot = "/usr/share/texlive/texmf-dist/fonts/afm/public/amsfonts/";
    for (const std::string& pfb : test::AmsFonts()) {
        fs::path p(pfb);
        fs::path pfm = p;
        pfm.replace_extension(".pfm");
        const auto at = pfb.find(type1);
        if (at == std::string::npos) continue;
        const std::string rel = fs::path(pfb.substr(at + type1.size())).replace_extension(".afm").string();
        const std::string afm = afmRoot + rel;
        if (fs::exists(pfm) && fs::exists(afm)) out.push_back({pfb, pfm.string(), afm});
    }
    return out;
}

// Track kerning: an AFM with tracks attached to a real font; FreeType's track kerning
// at the smallest and largest sizes must be the values of the 1450 records.
TEST(KerningRealFonts, TrackKerningMatchesFreeType) {
    std::vector<std::string> fonts = test::UrwFonts();
    WXR_NEED_FONTS(fonts, "fonts-urw-base35");
    test::TempDir dir;
    const std::string afm = dir.file("tracks.afm");
    ASSERT_TRUE(test::WriteFile(afm,
                                "StartFontMetrics 2.0\nFontName X\nStartCharMetrics 1\nC 65 ; WX 500 ; N A ;\n"
                                "EndCharMetrics\nStartKernData\nStartTrackKern 3\n"
                                "TrackKern -1 6 -0.1 72 -1.5\nTrackKern -2 8 -0.25 48 -3.75\n"
                                "TrackKern -3 10 -1 36 -4.5\nEndTrackKern\nStartKernPairs 1\nKPX A A -5\nEndKernPairs\n"
                                "EndKernData\nEndFontMetrics\n"));
    std::vector<std::pair<std::string, std::string>> cases = {{fonts.front(), afm}};
    const std::string sample = test::SampleFontPath();
    const std::string sampleAfm = fs::path(sample).replace_extension(".afm").string();
    if (fs::exists(sample) && fs::exists(sampleAfm)) cases.push_back({sample, sampleAfm});
    int compared = 0;
    for (const auto& [font, metrics] : cases) {
        SCOPED_TRACE(metrics);
        FtKern ft(font, metrics);
        ASSERT_TRUE(ft.ok);
        const auto tracks = Only(KernInProcess("", metrics, Source::Afm, 0.001f), 1450);
        ASSERT_FALSE(tracks.empty());
        for (const Rec& r : tracks) {
            ASSERT_EQ(r.data.size(), 14u);
            const int degree = r.i16(0);
            for (auto [size, kern] : {std::pair{r.i16(2), r.f32(4)}, std::pair{r.i16(8), r.f32(10)}}) {
                FT_Fixed k = 0;
                ASSERT_EQ(FT_Get_Track_Kerning(ft.face(), static_cast<FT_Fixed>(size) * 65536, degree, &k), 0);
                EXPECT_NEAR(static_cast<double>(k) / 65536.0, kern, 1.0 / 1024) << "degree " << degree << " size " << size;
                ++compared;
            }
        }
    }
    std::printf("track kerning: %d values compared with FreeType\n", compared);
}

// A whole import in-process: the job wired to recording screens, its exchange file
// made in a temporary directory of its own.
class FullImport {
public:
    FullImport() {
        profilePath_ = dir_.file("gxw.ini");
        test::WriteFile(profilePath_, "");
        profile_ = std::make_unique<Profile>(profilePath_);
        options = ImportOptions::Defaults();
        job.setup.options = &options;
        job.setup.header = &header;
        job.setup.profile = profile_.get();
        job.setup.progress = progress;
        job.setup.messages = &messages;
    }
    // The records of the finished file; empty when the job gave no result.
    std::vector<Rec> run(const std::string& font) {
        result = RunImportJob(job, font);
        const std::string out = job.outcome.resultPath();
        if (out.empty()) return {};
        auto recs = Records(out, 16);
        std::remove(out.c_str());
        return recs;
    }
    // Exchange files left behind in the job's temporary directory.
    int leftFiles() const {
        int n = 0;
        if (DIR* d = ::opendir(dir_.path().c_str())) {
            while (dirent* e = ::readdir(d)) n += std::string_view(e->d_name).substr(0, 3) == "ZEZ";
            ::closedir(d);
        }
        return n;
    }

    ImportOptions options;
    FontHeader header;
    test::RecordingMessages messages;
    ProgressScreen* progress = &recorder;
    test::RecordingProgress recorder;
    ImportJob job;
    std::int16_t result = 0;

private:
    test::TempDir dir_;
    test::ScopedEnv tmpEnv_{"TMPDIR", dir_.path().c_str()};   // the job's TMPDIR while it lives
    std::string profilePath_;
    std::unique_ptr<Profile> profile_;
};

// The driver's companion lookup: the PFM beside the font, the AFM through AFMPath.
TEST(KerningRealFonts, FullImportOfAmsfontsMatchesFreeType) {
    const auto fonts = AmsWithBoth();
    WXR_NEED_FONTS(fonts, "texlive amsfonts with PFM and AFM");
    Tally afmT, pfmT;
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.pfb);
        const std::string afmDir = fs::path(f.afm).parent_path().string();
        const AfmText afm = ParseAfm(f.afm);
        for (Source src : {Source::Afm, Source::Pfm}) {
            FullImport imp;
            imp.options.setKerning(src == Source::Afm ? KerningSource::Afm : KerningSource::Pfm);
            imp.options.setList(opt::AfmPath, "/nonexistent/first/entry;" + afmDir);
            const auto recs = imp.run(f.pfb);
            ASSERT_EQ(imp.result, 0) << (imp.messages.messages.empty() ? "" : imp.messages.messages[0]);
            ASSERT_TRUE(imp.job.tables.HasInf == false);
            // The AFM was found along the list: its heights are in 1040..1043.
            CheckHeights(recs, afm);
            const auto pairs = Only(recs, 1400);
            if (src == Source::Afm) {
                FtKern ft(f.pfb, f.afm);
                ASSERT_TRUE(ft.ok);
                CheckAfmPairs(pairs, afm, ft, afm.code, afmT);
            } else {
                FtKern ft(f.pfb, f.pfm);
                ASSERT_TRUE(ft.ok);
                const std::string b = Slurp(f.pfm);
                auto u = [&](std::size_t i) { return static_cast<std::uint8_t>(b[i]); };
                const std::size_t tableAt = u(131) | (u(132) << 8) | (u(133) << 16) | (static_cast<std::size_t>(u(134)) << 24);
                EXPECT_EQ(pairs.size(), tableAt ? (u(tableAt) | (u(tableAt + 1) << 8)) : 0u);
                for (const Rec& r : pairs)
                    EXPECT_EQ(r.i16(4), -ft.kern(ft.byCode(r.u16(0)), ft.byCode(r.u16(2))))
                        << "codes " << r.u16(0) << " " << r.u16(2);
                pfmT.pairs += static_cast<long>(pairs.size());
            }
            EXPECT_TRUE(Only(recs, 1450).empty());
        }
        ++afmT.fonts;
    }
    std::printf("amsfonts, whole imports: %ld fonts, %ld AFM pairs and %ld PFM pairs compared with FreeType\n",
                afmT.fonts, afmT.pairs, pfmT.pairs);
    EXPECT_GT(afmT.pairs, 10000);
    EXPECT_GT(pfmT.pairs, 10000);
}

TEST(KerningRealFonts, FullImportOfUrwGivesTheAfmHeights) {
    std::vector<std::string> fonts;
    for (const auto& f : test::UrwFonts())
        if (!test::AfmFor(f).empty()) fonts.push_back(f);
    WXR_NEED_FONTS(fonts, "fonts-urw-base35 with AFM files");
    Tally t;
    for (const auto& font : fonts) {
        SCOPED_TRACE(font);
        const AfmText afm = ParseAfm(test::AfmFor(font));
        FullImport imp;
        imp.options.setKerning(KerningSource::Afm);
        const auto recs = imp.run(font);
        ASSERT_EQ(imp.result, 0) << (imp.messages.messages.empty() ? "" : imp.messages.messages[0]);
        CheckHeights(recs, afm);
        FtKern ft(font, test::AfmFor(font));
        ASSERT_TRUE(ft.ok);
        // A pair names its glyphs by the slots the exchange file gives them.
        std::map<std::string, int> codeOf = CodesOf(afm, ft);
        std::map<std::string, int> slotOf;
        int slot = -1;
        for (const Rec& r : recs) {
            if (r.tag == 1200) slot = r.u16(0);
            if (r.tag == 1232 && slot >= 0) {
                std::string name(r.data.begin(), r.data.end());
                while (!name.empty() && name.back() == '\0') name.pop_back();
                slotOf[name] = slot;
            }
        }
        // A pair is kept when both names have a slot in the AFM's table and a glyph in the font.
        for (auto it = codeOf.begin(); it != codeOf.end();) {
            auto g = slotOf.find(it->first);
            if (g == slotOf.end()) {
                it = codeOf.erase(it);
            } else {
                it->second = g->second;
                ++it;
            }
        }
        CheckAfmPairs(Only(recs, 1400), afm, ft, codeOf, t);
    }
    std::printf("urw-base35, whole imports: %zu fonts, %ld AFM pairs compared with FreeType\n", fonts.size(), t.pairs);
    EXPECT_GT(t.pairs, 10000);
}

TEST(KerningRealFonts, CancelWhileTheAfmIsReadEndsTheJobQuietly) {
    std::vector<std::string> fonts;
    for (const auto& f : test::UrwFonts())
        if (!test::AfmFor(f).empty()) fonts.push_back(f);
    WXR_NEED_FONTS(fonts, "fonts-urw-base35 with AFM files");
    FullImport imp;
    // A screen whose pump reports Cancel while the AFM file is being read.
    test::RecordingProgress screen;
    int afmPumps = 0;
    screen.onPoll = [&] {
        const std::string stage = screen.last(ProgressControl::StageLine);
        const bool inAfm = stage == LoadString(8313) || stage == LoadString(8314);
        if (inAfm) ++afmPumps;
        return inAfm;
    };
    imp.job.setup.progress = &screen;
    const auto recs = imp.run(fonts.front());
    EXPECT_EQ(imp.result, err::Cancelled);
    EXPECT_EQ(imp.job.status.ErrorCode, err::Cancelled);
    EXPECT_EQ(afmPumps, 1);                 // stopped at the first poll in the AFM step
    EXPECT_TRUE(imp.messages.messages.empty());    // no message for Cancel
    EXPECT_TRUE(recs.empty());
    EXPECT_EQ(imp.job.outcome.resultPath(), "");
    EXPECT_EQ(imp.leftFiles(), 0);
    EXPECT_FALSE(imp.job.tables.HasInf);                  // the INF step never ran
}

// Real metrics files cut at many lengths: the readers never read past the end, and
// what a cut file gives is the start of what the whole file gives.
TEST(KerningRealFonts, CutFilesGiveAPrefixOfTheirData) {
    const auto fonts = AmsWithBoth();
    WXR_NEED_FONTS(fonts, "texlive amsfonts with PFM and AFM");
    const AmsFont& f = fonts.front();
    test::TempDir dir;
    const std::string cut = dir.file("cut");

    ImportOptions options;
    ImportJob job;
    job.setup.options = &options;
    job.tables.afmNames = std::make_unique<NameTable>();
    const auto whole = test::ReadAfm(job, f.afm);
    ASSERT_NE(whole, nullptr);
    const std::string afm = Slurp(f.afm);
    int kept = 0;
    for (std::size_t n = 0; n < afm.size(); n += 61) {
        ASSERT_TRUE(test::WriteFile(cut, afm.substr(0, n)));
        job.tables.afmNames = std::make_unique<NameTable>();
        job.status = {};   // each cut file is read as a job of its own
        const auto part = test::ReadAfm(job, cut);
        if (!part) continue;
        ++kept;
        ASSERT_LE(part->storedPairCount, whole->storedPairCount) << n;
        for (int i = 0; i + 1 < part->storedPairCount; ++i) {
            const KernPair& a = part->kernPairs[static_cast<std::size_t>(i)];
            const KernPair& b = whole->kernPairs[static_cast<std::size_t>(i)];
            ASSERT_TRUE(a.first == b.first && a.second == b.second && a.amount == b.amount) << n << " " << i;
        }
    }
    EXPECT_GT(kept, static_cast<int>(afm.size() / 61 / 2));

    PfmMetrics full;
    ASSERT_TRUE(test::ReadPfm(job, f.pfm, full));
    const std::string pfm = Slurp(f.pfm);
    for (std::size_t n = 0; n < pfm.size(); ++n) {
        ASSERT_TRUE(test::WriteFile(cut, pfm.substr(0, n)));
        PfmMetrics part;
        const bool ok = test::ReadPfm(job, cut, part);
        ASSERT_EQ(ok, n >= 117) << n;
        // The pair table is used whole or not at all.
        ASSERT_TRUE(part.pairs.empty() || part.pairs.size() == full.pairs.size()) << n;
        if (!part.faceName.empty()) {
            ASSERT_EQ(part.faceName, full.faceName) << n;
        }
    }
}

}  // namespace
}  // namespace wxr
