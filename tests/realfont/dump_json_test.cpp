// wxr-dump's JSON of every installed Type 1 font decodes with a strict UTF-8 decoder and
// parses as JSON (/usr/bin/python3's codec and json module are the judges), and holds the
// records the file holds, the kern pairs with their glyphs' names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/glyph_table.h"
#include "model/import_options.h"
#include "support/fonts.h"
#include "support/import_runner.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "tools/dump/listing.h"

namespace wxr::test {
namespace {

// Reads the JSON files named on the command line as bytes, decodes them strictly, parses them
// and checks each against its expected record count and named kern pair count (its name's
// two numbers: NAME.RECORDS.NAMEDPAIRS.json).
const char* kCheck =
    "import json,sys,os\n"
    "bad=0\n"
    "for p in sys.argv[1:]:\n"
    "    records,named=map(int,os.path.basename(p).split('.')[-3:-1])\n"
    "    try:\n"
    "        d=json.loads(open(p,'rb').read().decode('utf-8','strict'))\n"
    "        r=d['records']\n"
    "        assert len(r)==records,(len(r),records)\n"
    "        k=[x['value'] for x in r if x['name']=='KernPair']\n"
    "        n=sum(1 for v in k if 'first_name' in v and 'second_name' in v)\n"
    "        assert n==named,(n,named)\n"
    "    except Exception as e:\n"
    "        bad+=1\n"
    "        print(p,repr(e)[:300])\n"
    "sys.exit(1 if bad else 0)\n";

TEST(DumpJson, EveryInstalledFontsJsonIsStrictUtf8AndParses) {
    const std::string python = "/usr/bin/python3";
    const auto fonts = InstalledType1Fonts();
    WXR_NEED_FONTS(fonts, "Type 1 fonts");
    if (!FileExists(python)) {
        if (RequireFonts()) FAIL() << "no " << python;
        GTEST_SKIP() << "no " << python;
    }
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir.file("check.py"), kCheck));
    std::size_t dumped = 0, withKernPairs = 0;
    std::vector<std::string> batch;
    auto check = [&] {
        if (batch.empty()) return;
        std::string command = python + " " + dir.file("check.py");
        for (const auto& p : batch) command += " " + ShellQuote(p);
        EXPECT_EQ(RunShell(command + " >" + dir.file("py.out") + " 2>&1"), 0) << ReadFile(dir.file("py.out"));
        RunShell("rm -f " + dir.file("*.json"));
        batch.clear();
    };
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        // Slots for every glyph, so that every glyph name reaches the file.
        auto run = RunImport(fonts[i], [](ImportOptions& o) { o.setMaxGlyphs(kMaxGlyphsLimit); });
        if (run->result != 0 || !run->fileComplete) continue;   // not every file found imports
        ++dumped;
        // Kern pairs whose two slots are held by glyphs of the file, counted here from the
        // records independently of the listing's own lookup.
        std::vector<bool> held(65536, false);
        int slot = -1;
        std::size_t named = 0;
        for (const auto& r : run->file.records) {
            if (r.tag == 1230) slot = -1;
            if (r.tag == 1200 && r.payload.size() == 2) slot = dump::U16(r.payload, 0);
            if (r.tag == 1232 && slot >= 0 && !r.payload.empty() && r.payload[0] != '\0')
                held[static_cast<std::size_t>(slot)] = true;
            if (r.tag == 1400 && r.payload.size() == 6 && held[dump::U16(r.payload, 0)] && held[dump::U16(r.payload, 2)])
                ++named;
        }
        withKernPairs += named > 0;
        std::string path = dir.file("font" + std::to_string(i) + "." + std::to_string(run->file.records.size()) + "." +
                                    std::to_string(named) + ".json");
        ASSERT_TRUE(WriteFile(path, dump::JsonListing(run->file)));
        batch.push_back(path);
        if (batch.size() == 40) check();
    }
    check();
    // The corpus: urw-base35, lmodern, amsfonts, texlive-fonts-recommended.
    if (RequireFonts()) {
        EXPECT_GT(dumped, 300u);
        EXPECT_GT(withKernPairs, 100u);
    }
}

}  // namespace
}  // namespace wxr::test
