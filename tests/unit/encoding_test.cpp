// The host library's encoding tables, the font's Encoding entry and the glyph-name lookup.
#include <gtest/gtest.h>

#include "fontprog/encoding.h"
#include "resources/library_resources.h"
#include "support/font_dict_fixture.h"

namespace wxr {
namespace {

using namespace fdtest;
using namespace std::string_view_literals;

TEST(Resources, SizeRuleOfOneTo32768Bytes) {
    struct Case { std::size_t size; std::int32_t want; };
    // Both ends of the range are tried with their neighbours: 1 and 32768 come back as the size
    // itself, 0 and 32769 as -1. An empty block is therefore reported the same way as one that is
    // too large, never as size 0.
    for (Case c : {Case{0, -1}, Case{1, 1}, Case{32767, 32767}, Case{32768, 32768}, Case{32769, -1}, Case{70000, -1}}) {
        std::string bytes(c.size, 'x');
        EXPECT_EQ(CheckResourceBlock(bytes).size, c.want) << c.size;
    }
    for (const char* name : {"STDENC", "ADOBEENC", "UGL2PS"}) {
        ResourceBlock b = LoadLibraryResource(name, kEncodingResourceType);
        EXPECT_GT(b.size, 0) << name;
        EXPECT_LE(b.size, 32768) << name;
        // The closing line end matters to the record readers: a record counts only once a carriage
        // return ends it, so a text cut short here would lose its last entry.
        EXPECT_EQ(b.data.substr(b.data.size() - 2), "\r\n") << name;
    }
    // The same name loads under kEncodingResourceType above, so a block is found by name and type
    // together; a wrong type gives the same -1 as an unknown name.
    EXPECT_EQ(LoadLibraryResource("STDENC", 272).size, -1);
    EXPECT_EQ(LoadLibraryResource("NOSUCH", kEncodingResourceType).size, -1);
    NameTable t;
    t[5].assign("old");
    EXPECT_FALSE(LoadNameTable(t, "NOSUCH", false));
    EXPECT_TRUE(t[5].empty());   // emptied even when the resource is missing
}

TEST(Resources, RecordFormat) {
    NameTable t;
    const std::string text =
        "0032 space\r\n"
        "  65 A\r\n"                                       // blanks in the code field
        "0638 last\r\n"
        "0639 beyond\r\n"                                  // outside 0..638: ignored
        "0066 toolongnameabcdefghijklmnopqrstuvwxyz\r\n"   // only 30 characters count
        "00x7 bad\r\n"                                     // not a number: ignored
        "0067 C\r"                                         // carriage return alone still ends it
        "0068 D\n"                                         // no carriage return: not used
        "0069 E";
    // The last argument chooses the base of the code field. With false, "0032" is decimal and
    // fills slot 32; with true, as in the second table below, "0041" is hexadecimal and fills slot
    // 0x41, which is 65.
    FillNameTable(t, text, false);
    EXPECT_EQ(t[32].view(), "space");
    EXPECT_EQ(t[65].view(), "A");
    EXPECT_EQ(t[638].view(), "last");
    // The table does have a slot 639, but the record reader stops at 638, so the slot must still
    // be empty.
    EXPECT_TRUE(t[639].empty());
    EXPECT_EQ(t[66].view(), "toolongnameabcdefghijklmnopqrs");
    // The unreadable code "00x7" must drop its record. If it were taken as 0, "bad" would turn up
    // in this slot.
    EXPECT_TRUE(t[0].empty());
    EXPECT_EQ(t[67].view(), "C");
    EXPECT_TRUE(t[68].empty());
    EXPECT_TRUE(t[69].empty());

    NameTable h;
    // Hexadecimal digits are accepted in both cases, "00ff" as well as "00FE".
    FillNameTable(h, "0041 A\r\n00ff ydieresis\r\n00FE thorn\r\n", true);
    EXPECT_EQ(h[0x41].view(), "A");
    EXPECT_EQ(h[0xFF].view(), "ydieresis");
    EXPECT_EQ(h[0xFE].view(), "thorn");

    std::vector<CodeName> codes;
    std::string many;
    // All 800 records share code 0x41. A code table keeps one entry per record in text order and
    // does not merge equal codes, unlike a name table, which has one slot per code. Entries n0 to
    // n740 fill it and the remaining 59 records are dropped without overwriting earlier ones.
    for (int i = 0; i < 800; ++i) many += "0041 n" + std::to_string(i) + "\r\n";
    FillCodeTable(codes, many, true);
    EXPECT_EQ(codes.size(), 741u);   // the table's capacity
    EXPECT_EQ(codes[740].name.view(), "n740");
}

TEST(Resources, StandardEncodingByCode) {
    NameTable t;
    ASSERT_TRUE(LoadNameTable(t, "STDENC", false));
    struct Case { int code; const char* name; };
    // Codes 39 and 96 tell this encoding from ASCII: they are the curly quotes quoteright and
    // quoteleft. The cases with an empty name are codes the encoding leaves unassigned.
    for (Case c : {Case{32, "space"}, Case{39, "quoteright"}, Case{65, "A"}, Case{96, "quoteleft"}, Case{126, "asciitilde"},
                   Case{161, "exclamdown"}, Case{198, "breve"}, Case{199, "dotaccent"}, Case{225, "AE"}, Case{245, "dotlessi"},
                   Case{251, "germandbls"}, Case{0, ""}, Case{127, ""}, Case{160, ""}, Case{255, ""}}) {
        EXPECT_EQ(t[static_cast<std::size_t>(c.code)].view(), c.name) << c.code;
    }
    int named = 0;
    // The count runs over the whole table, not just codes 0 to 255, so a stray name in a higher
    // slot would also break the total.
    for (const GlyphName& n : t) named += !n.empty();
    EXPECT_EQ(named, 149);
    NameTable a;
    ASSERT_TRUE(LoadNameTable(a, "ADOBEENC", false));
    EXPECT_EQ(a[197].view(), "macron");
}

TEST(Resources, GlyphListCodes) {
    std::vector<CodeName> table;
    ASSERT_TRUE(LoadCodeTable(table, "UGL2PS", true));
    EXPECT_GT(table.size(), 500u);
    EXPECT_LE(table.size(), 741u);
    struct Case { std::string_view name; std::uint16_t code; };
    // A name may carry one trailing zero byte, but not two: "A" and "A\0" both give 0x41, "A\0\0"
    // gives 0. The result 0 means not found, which is also the answer for an empty name. The sv
    // suffix is needed to keep the zero bytes in the length.
    for (Case c : {Case{"A", 0x41}, Case{"A\0"sv, 0x41}, Case{"Euro", 0x20AC}, Case{"zeta", 0x03B6},
                   Case{"space", 0x20}, Case{"nosuchglyph", 0}, Case{"", 0}, Case{"A\0\0"sv, 0}}) {
        EXPECT_EQ(LookupCode(table, c.name), c.code) << c.name;
    }
}

// The tables the program carries are parsed while it is built: they must be what the
// record reader makes of the texts, and their shared index must answer as the search does.
TEST(Resources, BuiltInTablesAreTheirTextsParsed) {
    std::vector<CodeName> parsed, loaded;
    FillCodeTable(parsed, LoadLibraryResource("UGL2PS", kEncodingResourceType).data, true);
    ASSERT_TRUE(LoadCodeTable(loaded, "UGL2PS", true));
    // The loop below indexes both tables by the same number, so a difference in length has to end
    // the test here.
    ASSERT_EQ(loaded.size(), parsed.size());
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        EXPECT_EQ(loaded[i].code, parsed[i].code) << i;
        EXPECT_EQ(loaded[i].name.view(), parsed[i].name.view()) << i;
    }
    // A table one entry longer is not the built-in one: it gets an index of its own.
    std::vector<CodeName> longer = loaded;
    longer.push_back(CodeName{0x1234, {}});
    longer.back().name.assign("zzextra");
    CodeIndex shared, own;
    // Walking the longer table asks the shared index for every name it has and also for "zzextra",
    // which it lacks. Comparing with LookupCode also settles repeated names: index and search must
    // give the same code for them.
    for (const CodeName& e : longer) {
        std::string withZero = e.name.str() + '\0';
        for (std::string_view n : {e.name.view(), std::string_view(withZero)}) {
            EXPECT_EQ(shared.find(loaded, n), LookupCode(loaded, n)) << n;
            EXPECT_EQ(own.find(longer, n), LookupCode(longer, n)) << n;
        }
    }
    // The loop only shows that index and search agree, which they would also do if both missed the
    // added entry. These two checks pin the actual answers.
    EXPECT_EQ(own.find(longer, "zzextra"), 0x1234);
    EXPECT_EQ(shared.find(loaded, "zzextra"), 0);

    for (const char* name : {"STDENC", "ADOBEENC"}) {
        NameTable fromText, fromTable;
        FillNameTable(fromText, LoadLibraryResource(name, kEncodingResourceType).data, false);
        ASSERT_TRUE(LoadNameTable(fromTable, name, false));
        for (std::size_t i = 0; i < fromText.size(); ++i) EXPECT_EQ(fromTable[i].view(), fromText[i].view()) << name << i;
    }
}

// Collects the encoding records of an import into one name per code. The first two bytes of a
// record hold the code and the rest is the name, including its trailing zero, so callers compare
// with "A\0"sv and not "A". Codes without a record stay empty. The code is used as an index
// unchecked and must lie in 0 to 255.
std::vector<std::string> EncodingOf(const Rig& rig) {
    std::vector<std::string> names(256);
    for (const Record& r : Group(rig.records, tag::EncodingGroup)) names[static_cast<std::size_t>(I16(r))] = r.data.substr(2);
    return names;
}

TEST(Encoding, StandardAndIsoLatin1GiveTheSameTable) {
    std::vector<std::vector<std::string>> seen;
    for (const char* e : {"/Encoding StandardEncoding def", "/Encoding ISOLatin1Encoding def"}) {
        Rig rig;
        EXPECT_TRUE(rig.Import(FontText{Clear("", "", e), Private("")})) << e;
        // ISOLatin1Encoding is also recorded under the name StandardEncoding.
        EXPECT_EQ(rig.job.program.encodingName.view(), "StandardEncoding\0"sv);
        EXPECT_TRUE(rig.job.program.standardEncodingLoaded);
        ASSERT_NE(rig.job.tables.standardEncoding, nullptr);
        EXPECT_EQ(StandardName(rig.job.tables.standardEncoding.get(), 65), "A\0"sv);
        EXPECT_EQ(StandardName(rig.job.tables.standardEncoding.get(), 0), "");
        // A code past the end of the encoding gives an empty name, just like the unassigned code
        // 0.
        EXPECT_EQ(StandardName(rig.job.tables.standardEncoding.get(), 900), "");
        auto names = EncodingOf(rig);
        EXPECT_EQ(names[65], "A\0"sv);
        EXPECT_EQ(names[32], "space\0"sv);
        // Code 200 separates the two encodings: it is dieresis in StandardEncoding but Egrave in
        // ISO Latin 1, so this shows which table was really used.
        EXPECT_EQ(names[200], "dieresis\0"sv);
        EXPECT_EQ(names[0], "");
        // One record per named code, the same 149 that STDENC holds; unassigned codes get none.
        EXPECT_EQ(Group(rig.records, tag::EncodingGroup).size(), 149u);
        seen.push_back(names);
    }
    EXPECT_EQ(seen[0], seen[1]);
}

TEST(Encoding, EntriesSpelledOut) {
    struct Case {
        const char* encoding;
        std::vector<std::pair<int, std::string>> want;
    };
    // The first case has the usual loop that fills the array with .notdef, which must add no
    // entries. The last one breaks a line inside an entry and starts the next entry on the same
    // line, so reading cannot depend on line ends.
    const Case cases[] = {
        {"/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 32 /space put\ndup 65 /A put\nreadonly def",
         {{32, "space"}, {65, "A"}}},
        // codes outside 0..255 and entries without a name are dropped; the last entry of a code wins
        {"/Encoding 256 array\ndup 300 /big put\ndup -1 /neg put\ndup 66 /B put\ndup 66 /Bee put\ndup 67 (str) put\nreadonly def",
         {{66, "Bee"}}},
        {"/Encoding 256 array\ndup 97 /a\nput dup 255 /ydieresis put def", {{97, "a"}, {255, "ydieresis"}}},
    };
    for (const Case& c : cases) {
        Rig rig;
        EXPECT_TRUE(rig.Import(FontText{Clear("", "", c.encoding), Private("")})) << c.encoding;
        EXPECT_TRUE(rig.job.program.encodingName.empty());
        EXPECT_FALSE(rig.job.program.standardEncodingLoaded);
        std::vector<std::string> want(256);
        for (const auto& [code, name] : c.want) want[static_cast<std::size_t>(code)] = name + '\0';
        EXPECT_EQ(EncodingOf(rig), want) << c.encoding;
        // Everything else in the name table is empty (the only glyph, .notdef, gets no slot).
        for (int i = 0; i <= 640; ++i) {
            bool listed = false;
            for (const auto& w : c.want) listed |= w.first == i;
            if (!listed) {
                // This also catches code 300 of the second case: it is no valid code, but it is a
                // valid slot of the name table, so /big would be found there if it were not
                // dropped.
                EXPECT_TRUE((*rig.job.tables.glyphNames)[static_cast<std::size_t>(i)].empty()) << i;
            }
        }
    }
}

TEST(Encoding, ReadingStopsAfter256Entries) {
    Rig rig;
    std::string enc = "/Encoding 256 array\n";
    // These entries use up the limit of 256. Since the last entry of a code wins, reading one more
    // would turn g7 into "late".
    for (int i = 0; i < 256; ++i) enc += "dup " + std::to_string(i) + " /g" + std::to_string(i) + " put\n";
    enc += "dup 7 /late put\nreadonly def";   // the 257th entry is left to the top level
    EXPECT_TRUE(rig.Import(FontText{Clear("", "", enc), Private("")}));
    auto names = EncodingOf(rig);
    EXPECT_EQ(names[7], "g7\0"sv);
    EXPECT_EQ(names[255], "g255\0"sv);
}

TEST(GlyphSlots, LookupRules) {
    ImportJob job;
    job.tables.glyphNames = std::make_unique<NameTable>();
    NameTable& n = *job.tables.glyphNames;
    n[65].assign("A\0"sv);
    EXPECT_EQ(LookupGlyphSlot(*job.tables.glyphNames, job.outcome.maxGlyphs, "A\0"sv), 65);
    EXPECT_EQ(LookupGlyphSlot(*job.tables.glyphNames, job.outcome.maxGlyphs, ".notdef\0"sv), -1);
    EXPECT_EQ(LookupGlyphSlot(*job.tables.glyphNames, job.outcome.maxGlyphs, "\0"sv), -1);
    for (const GlyphName& g : n) EXPECT_TRUE(g.empty() || g.view() == "A\0"sv);   // nothing stored
    // An unknown name is stored as part of the lookup, in the first free slot from 256 up. Asking
    // for uni0410 again must return 256 and not take another slot.
    EXPECT_EQ(LookupGlyphSlot(*job.tables.glyphNames, job.outcome.maxGlyphs, "uni0410\0"sv), 256);
    EXPECT_EQ(LookupGlyphSlot(*job.tables.glyphNames, job.outcome.maxGlyphs, "uni0411\0"sv), 257);
    EXPECT_EQ(LookupGlyphSlot(*job.tables.glyphNames, job.outcome.maxGlyphs, "uni0410\0"sv), 256);
    EXPECT_EQ(n[256].view(), "uni0410\0"sv);
    // A name of more than 30 characters is stored cut, and found again the same way.
    std::string longName = std::string(34, 'q') + '\0';
    // The 35 bytes are cut to 30, which also removes the trailing zero. The search has to compare
    // the cut form, otherwise the second call would miss the stored name and use up slot 259.
    int slot = LookupGlyphSlot(*job.tables.glyphNames, job.outcome.maxGlyphs, longName);
    EXPECT_EQ(slot, 258);
    EXPECT_EQ(n[258].view(), std::string(30, 'q'));
    EXPECT_EQ(LookupGlyphSlot(*job.tables.glyphNames, job.outcome.maxGlyphs, longName), 258);
    // Slots 256..640 all used: the first free slot from 1 upwards, never slot 0.
    for (int i = 259; i <= 640; ++i) n[static_cast<std::size_t>(i)].assign("x" + std::to_string(i));
    n[1].assign("one");
    // Slot 0 is free too and slot 1 was just taken, so the answer 2 shows that the search starts
    // above 0.
    EXPECT_EQ(LookupGlyphSlot(*job.tables.glyphNames, job.outcome.maxGlyphs, "extra\0"sv), 2);
    EXPECT_EQ(LookupGlyphSlot(*job.tables.glyphNames, job.outcome.maxGlyphs, "extra2\0"sv), 3);
    for (int i = 0; i < 256; ++i)
        if (n[static_cast<std::size_t>(i)].empty() && i != 0) n[static_cast<std::size_t>(i)].assign("f" + std::to_string(i));
    // Only slot 0 is still empty now, and it must stay so: the lookup reports -1 instead of using
    // it.
    EXPECT_EQ(LookupGlyphSlot(*job.tables.glyphNames, job.outcome.maxGlyphs, "nomore\0"sv), -1);
    EXPECT_TRUE(n[0].empty());
    // A full table still answers for names it already holds, because -1 is only for names that
    // would need a new slot.
    EXPECT_EQ(LookupGlyphSlot(*job.tables.glyphNames, job.outcome.maxGlyphs, "x640"), 640);   // slots above 255 are searched too
}

}  // namespace
}  // namespace wxr
