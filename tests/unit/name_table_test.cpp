// The name table's index against the plain rules it stands for: the first slot holding a
// whole name, the first empty slot, and MaxGlyphs in the option block and the profile.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "model/glyph_table.h"
#include "app/host_link.h"
#include "model/import_options.h"
#include "app/preferences.h"
#include "platform/profile.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

TEST(NameTable, FirstSlotOfANameFollowsEveryChange) {
    NameTable t;
    t.assign(9, "x");
    t.assign(5, "x");
    EXPECT_EQ(t.find("x", 640), 5);
    EXPECT_EQ(t.find("x", 4), -1);        // only slots up to the last one count
    t.clear(5);
    EXPECT_EQ(t.find("x", 640), 9);       // the next slot of the same name
    t.assign(9, "y");
    EXPECT_EQ(t.find("x", 640), -1);
    EXPECT_EQ(t.find("y", 640), 9);
    t[3].assign("y");                     // a direct edit of the stored name
    EXPECT_EQ(t.find("y", 640), 3);
    t[3].clear();
    EXPECT_EQ(t.find("y", 640), 9);
    EXPECT_EQ(t.find("", 640), -1);
}

TEST(NameTable, WholeNamesAreComparedAndStoredNamesCut) {
    NameTable t;
    const std::string stem(30, 'n');
    t.assign(300, stem + "one");
    EXPECT_EQ(t[300].view(), stem);
    EXPECT_EQ(t.whole(300), stem + "one");
    EXPECT_EQ(t.find(stem + "one", 640), 300);
    EXPECT_EQ(t.find(stem + "two", 640), -1);
    EXPECT_EQ(t.find(stem, 640), -1);
    t.closeWithZero(300);                  // no room in the stored form; the whole name gets it
    EXPECT_EQ(t[300].view(), stem);
    EXPECT_EQ(t.find(stem + "one" + std::string(1, '\0'), 640), 300);
    t.assign(65, "A");
    t.closeWithZero(65);
    EXPECT_EQ(t[65].view(), std::string_view("A\0", 2));
}

TEST(NameTable, FirstEmptySlot) {
    NameTable t(40000);
    EXPECT_EQ(t.firstEmpty(256, 640), 256);
    for (int i = 256; i <= 700; ++i) t.assign(static_cast<std::size_t>(i), "g" + std::to_string(i));
    EXPECT_EQ(t.firstEmpty(256, 640), -1);
    EXPECT_EQ(t.firstEmpty(256, 32767), 701);
    EXPECT_EQ(t.firstEmpty(1, 255), 1);
    t.clear(300);
    EXPECT_EQ(t.firstEmpty(256, 640), 300);
    t[300].assign("back");                 // a direct edit fills it again
    EXPECT_EQ(t.firstEmpty(256, 640), -1);
}

TEST(PayloadStore, KeptBytesStayInPlaceAcrossBlocks) {
    // Payloads of many sizes, past several blocks, one larger than a block, and an empty one:
    // every span still reads its own bytes after all the others were kept.
    PayloadStore store;
    std::vector<std::span<const std::uint8_t>> kept;
    std::vector<std::vector<std::uint8_t>> given;
    for (std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{60005}, std::size_t{70000},
                             std::size_t{2048}, std::size_t{1}, std::size_t{65536}}) {
        for (int copy = 0; copy < 3; ++copy) {
            std::vector<std::uint8_t> bytes(size);
            for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + size + copy);
            kept.push_back(store.keep(bytes.data(), bytes.size()));
            given.push_back(std::move(bytes));
        }
    }
    // Room reserved and only partly used: the next payload follows what was used.
    std::uint8_t* room = store.reserve(100);
    room[0] = 42;
    kept.push_back(store.commit(room, 1));
    given.push_back({42});
    kept.push_back(store.keep(given[1].data(), given[1].size()));
    given.push_back(given[1]);
    ASSERT_EQ(kept.size(), given.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(std::vector<std::uint8_t>(kept[i].begin(), kept[i].end()), given[i]) << "payload " << i;
}

TEST(MaxGlyphs, OptionBlockProfileAndHostOption) {
    // The block: byte 5 at 0 (every host's block) is the default, whatever byte 1 holds.
    ImportOptions o = ImportOptions::Defaults();
    EXPECT_EQ(o.maxGlyphs(), 640);
    o.bytes[opt::Started] = 200;
    EXPECT_EQ(o.maxGlyphs(), 640);
    o.setMaxGlyphs(1000);
    EXPECT_EQ(o.maxGlyphs(), 1000);
    o.setMaxGlyphs(32767);
    EXPECT_EQ(o.maxGlyphs(), 32767);
    o.setMaxGlyphs(640);
    EXPECT_EQ(o.bytes[opt::Unused5], 0);

    struct Case { const char* value; int profile; bool hostTakes; int host; };
    for (const Case c : {Case{"1000", 1000, true, 1000}, Case{" 700 ", 700, true, 700}, Case{"640", 640, true, 640},
                         Case{"32767", 32767, true, 32767}, Case{"40000", 32767, false, 0},
                         Case{"639", 640, false, 0}, Case{"-5", 640, false, 0}, Case{"1e3", 640, false, 0},
                         Case{"", 640, false, 0}}) {
        SCOPED_TRACE(c.value);
        test::TempDir dir;
        const std::string ini = dir.file("gxw.ini");
        Profile p(ini);
        ASSERT_TRUE(p.WriteString("Type1Import", "MaxGlyphs", c.value));
        ImportOptions fromProfile = ImportOptions::Defaults();
        ReadPreferences(fromProfile, p);
        EXPECT_EQ(fromProfile.maxGlyphs(), c.profile);

        ImportOptions fromHost = ImportOptions::Defaults();
        std::string why;
        EXPECT_EQ(ApplyOptionSetting(fromHost, std::string("MaxGlyphs=") + c.value, &why), c.hostTakes) << why;
        if (c.hostTakes) EXPECT_EQ(fromHost.maxGlyphs(), c.host);
        else EXPECT_EQ(fromHost.maxGlyphs(), 640);
    }
}

}  // namespace
}  // namespace wxr
