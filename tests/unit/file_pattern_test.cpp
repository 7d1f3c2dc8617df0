// File list patterns.
#include <gtest/gtest.h>

#include "ui/file_pattern.h"

namespace wxr {
namespace {

TEST(FilePattern, Matches) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"times.pfb", "*.pfb", true},
        {"TIMES.PFB", "*.pfb", true},          // without regard to case
        {"times.pfa", "*.pfb", false},
        {"times.pfb.bak", "*.pfb", false},
        {"NimbusSans-Regular.t1", "*.pfb;*.t1", true},
        {"a.afm", "*.pfb;*.t1", false},
        {"a.afm", "*.pfb;;*.afm", true},       // an empty piece matches nothing
        {"readme", "*", true},
        {"readme", "*.*", true},
        {"x.pfb", "?.pfb", true},
        {"xy.pfb", "?.pfb", false},
        {"cmr10.pfb", "cm*10.pfb", true},
        {"cmr10.pfb", "cm*12.pfb", false},
        {"aaa", "a*a*a", true},
        {"aa", "a*a*a", false},
        {"x.pfb", "*.pfb junk", true},         // the pattern ends at its first blank
        {"x.pfb", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

}  // namespace
}  // namespace wxr
