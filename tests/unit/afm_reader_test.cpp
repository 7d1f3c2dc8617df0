// The AFM reader on small files written here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "pipeline/import_job.h"
#include "metrics/readers.h"
#include "support/companion_reads.h"
#include "support/recording_screens.h"
#include "support/temp_dir.h"
#include "ui/progress.h"

namespace wxr {
namespace {

using Screen = test::RecordingProgress;

// Does a whole reading in its constructor: the text goes to a file in a temporary directory, the
// reader runs over it, and the tests then look at what is left in the members. The job holds plain
// pointers to options, header and screen, so these are declared before it and are destroyed after
// it. A null afm means that the reader gave no data, so tests check it before they look inside.
struct AfmRun {
    test::TempDir dir;
    ImportOptions options;
    FontHeader header;
    Screen screen;
    ImportJob job;
    std::unique_ptr<AfmMetrics> afm;

    // cancelAt is the number of the poll at which the screen answers with Cancel; with 0 the
    // reading runs through. It has to reach the screen before the reader starts, and the name
    // table has to exist by then too, as slot() looks into it afterwards. The progress window is
    // open just for the length of the reading.
    explicit AfmRun(const std::string& text, long cancelAt = 0) {
        const std::string path = dir.file("test.afm");
        EXPECT_TRUE(test::WriteFile(path, text));
        job.setup.options = &options;
        job.setup.header = &header;
        job.setup.progress = &screen;
        job.tables.afmNames = std::make_unique<NameTable>();
        screen.cancelAtPoll = cancelAt;
        OpenProgressWindow(job.setup);
        afm = test::ReadAfm(job, path);
        CloseProgressWindow(job.setup);
    }
    // Gives the name that the reading left in slot i; an empty string means that no character took
    // the slot.
    std::string slot(int i) const { return (*job.tables.afmNames)[static_cast<std::size_t>(i)].str(); }
};

// The start shared by the test files. StartFontMetrics has to be the first word, as a file with a
// comment before it is dropped.
const std::string kHead = "StartFontMetrics 2.0\nFontName Test-Roman\n";
// Four characters whose slots are their C values, so a pair "KPX A V" must come back as 65 and 86.
// The entry for f also carries two ligatures, which the reader has to get past to find the end of
// the entry.
const std::string kChars =
    "StartCharMetrics 4\n"
    "C 32 ; WX 250 ; N space ; B 0 0 0 0 ;\n"
    "C 65 ; WX 722 ; N A ; B 15 0 706 674 ;\n"
    "C 86 ; WX 722 ; N V ; B 16 -16 697 662 ;\n"
    "C 102 ; WX 333 ; N f ; B 20 0 383 683 ; L i fi ; L l fl ;\n"
    "EndCharMetrics\n";

// One file with nearly all the keywords, to see each value land in its own field. XHeight stands
// there twice, as 450 and then inside the comment as 451: the words of a comment are read as
// keywords like others, and the later value replaces the earlier one.
TEST(AfmReader, ReadsMetricsCharactersAndPairs) {
    AfmRun r(kHead +
             "FullName Times Bold\nFamilyName Test\nWeight Roman\n"
             "ItalicAngle -12.5\nIsFixedPitch true\nUnderlinePosition -100\nUnderlineThickness 50\n"
             "EncodingScheme FontSpecific\nFontBBox -168 -218 1000 898\n"
             "CapHeight 662\nXHeight 450\nAscender 683\nDescender -217\n"
             "Comment the words of a comment are tokens too: XHeight 451\n" +
             kChars +
             "StartKernData\nStartKernPairs 2\nKPX A V -80\nKPX f f 12\nEndKernPairs\nEndKernData\n"
             "EndFontMetrics\n");
    ASSERT_NE(r.afm, nullptr);
    const AfmMetrics& a = *r.afm;
    EXPECT_EQ(a.FontName.view(), "Test-Roman");
    EXPECT_EQ(a.FullName.view(), "Times");   // a value is one token
    EXPECT_EQ(a.FamilyName.view(), "Test");
    // -12.5 has an exact binary form, so the floats can be compared for equality without a
    // tolerance.
    EXPECT_EQ(a.ItalicAngle, -12.5f);
    EXPECT_EQ(a.IsFixedPitch, 1);
    EXPECT_EQ(a.UnderlinePosition, -100);
    EXPECT_EQ(a.UnderlineThickness, 50);
    EXPECT_EQ(a.FontBBox[0], -168);
    EXPECT_EQ(a.FontBBox[3], 898);
    EXPECT_EQ(a.CapHeight, 662);
    EXPECT_EQ(a.XHeight, 451);
    EXPECT_EQ(a.Ascender, 683);
    EXPECT_EQ(a.Descender, -217);
    EXPECT_EQ(a.charCount, 4);
    EXPECT_EQ(r.slot(65), "A");
    EXPECT_EQ(r.slot(102), "f");
    EXPECT_EQ(a.kernPairCount, 2);
    // An ASSERT and not an EXPECT, because the lines below index the pairs and must not run when
    // fewer were stored.
    ASSERT_EQ(a.storedPairCount, 2);
    EXPECT_EQ(a.kernPairs[0].first, 65);
    EXPECT_EQ(a.kernPairs[0].second, 86);
    EXPECT_EQ(a.kernPairs[0].amount, -80);
    EXPECT_EQ(a.kernPairs[1].first, 102);
    EXPECT_EQ(a.kernPairs[1].amount, 12);
    EXPECT_EQ(a.trackCount, 0);
}

// A metric that the file does not give holds -32768, the lowest 16-bit value, so a real 0 can be
// told from a missing value. The slot limit is 640 even when the file has no character section.
TEST(AfmReader, AbsentMetricsStayUnset) {
    AfmRun r(kHead + "EndFontMetrics\n");
    ASSERT_NE(r.afm, nullptr);
    for (int v : {r.afm->CapHeight, r.afm->XHeight, r.afm->Ascender, r.afm->Descender,
                  r.afm->UnderlinePosition, r.afm->UnderlineThickness})
        EXPECT_EQ(v, -32768);
    EXPECT_EQ(r.afm->slotLimit, 640);
}

// The pair table is sized by the declared count, here 3, while storedPairCount says how many
// entries were filled, here 2. Code that walks the table has to stop at storedPairCount, or it
// meets entries of zeros.
TEST(AfmReader, DeclaredPairsBeyondTheStoredOnesStayZero) {
    AfmRun r(kHead + kChars +
             "StartKernPairs 3\nKPX A V -80\nKPX V A -70\nEndKernPairs\nEndFontMetrics\n");
    ASSERT_NE(r.afm, nullptr);
    EXPECT_EQ(r.afm->kernPairCount, 3);
    EXPECT_EQ(r.afm->storedPairCount, 2);
    ASSERT_EQ(r.afm->kernPairs.size(), 3u);
    EXPECT_EQ(r.afm->kernPairs[1].first, 86);
    EXPECT_EQ(r.afm->kernPairs[2].first, 0);
    EXPECT_EQ(r.afm->kernPairs[2].amount, 0);
}

// Of the four pairs only A V is kept: Aacute and Zzz are not among the characters, and Gamma sits
// in slot 0, which cannot be told from "not found" in a pair. The kept pair is the third in the
// file but lands at index 0, so dropped pairs leave no gaps.
TEST(AfmReader, PairsNamingUnknownOrSlotZeroCharactersAreDropped) {
    AfmRun r(kHead +
             "StartCharMetrics 3\nC 0 ; WX 600 ; N Gamma ;\nC 65 ; WX 722 ; N A ;\nC 86 ; WX 722 ; N V ;\n"
             "EndCharMetrics\n"
             "StartKernPairs 4\nKPX A Aacute -10\nKPX Gamma A -20\nKPX A V -80\nKPX Zzz V -5\n"
             "EndKernPairs\nEndFontMetrics\n");
    ASSERT_NE(r.afm, nullptr);
    ASSERT_EQ(r.afm->storedPairCount, 1);
    EXPECT_EQ(r.afm->kernPairs[0].amount, -80);
}

// Slot 1 is taken by its own code, so the two entries with C -1 get slots 2 and 3. Codes 641 and
// -2 get no slot at all: they are not treated like -1, which is why slot 4 stays empty.
TEST(AfmReader, UnknownCodesTakeTheFirstFreeSlotFromOne) {
    AfmRun r(kHead +
             "StartCharMetrics 5\nC 1 ; WX 1 ; N one ;\nC -1 ; WX 250 ; N uni0410 ;\n"
             "C -1 ; WX 250 ; N uni0411 ;\nC 641 ; WX 1 ; N far ;\nC -2 ; WX 1 ; N below ;\n"
             "EndCharMetrics\n"
             "StartKernPairs 2\nKPX uni0410 uni0411 -30\nKPX far one -1\nEndKernPairs\nEndFontMetrics\n");
    ASSERT_NE(r.afm, nullptr);
    EXPECT_EQ(r.slot(0), "");
    EXPECT_EQ(r.slot(1), "one");
    EXPECT_EQ(r.slot(2), "uni0410");
    EXPECT_EQ(r.slot(3), "uni0411");
    EXPECT_EQ(r.slot(4), "");
    // The second pair names "far", which has no slot, so it is dropped and one pair is left.
    ASSERT_EQ(r.afm->storedPairCount, 1);
    EXPECT_EQ(r.afm->kernPairs[0].first, 2);
    EXPECT_EQ(r.afm->kernPairs[0].second, 3);
}

// The standard names keep their standard codes whatever the C values say; a name the
// encoding lacks takes the first free slot, so its pairs are kept (Aacute below, in both
// the quick and the token-by-token reading of an entry).
TEST(AfmReader, StandardEncodingKeepsItsCodesAndGivesUnencodedNamesFreeSlots) {
    for (const std::string entry : {"C -1 ; WX 722 ; N Aacute ;", "C -1 ; WX 722 ; N Aacute ; B 0 0 1 1 ; L A AE ;"}) {
        // Checks that A stays at 65 although its entry says C 1, which leaves slot 1 free for
        // Aacute. The second Aacute entry, with code 130, changes nothing: the name already has
        // its slot, and 130 stays empty. Abreve then takes the next free slot, 2.
        AfmRun r(kHead + "EncodingScheme AdobeStandardEncoding\n"
                 "StartCharMetrics 4\nC 1 ; WX 722 ; N A ;\n" + entry + "\nC 130 ; N Aacute ;\nC 2 ; N Abreve ;\n"
                 "EndCharMetrics\n"
                 "StartKernPairs 4\nKPX A V -80\nKPX T o -70\nKPX A Aacute -5\nKPX Abreve V -7\nEndKernPairs\n"
                 "EndFontMetrics\n");
        ASSERT_NE(r.afm, nullptr) << entry;
        EXPECT_EQ(r.slot(65), "A");
        EXPECT_EQ(r.slot(86), "V");
        // The file never mentions grave; the name is there because the whole standard encoding is
        // put in the table.
        EXPECT_EQ(r.slot(193), "grave");
        EXPECT_EQ(r.slot(1), "Aacute") << entry;
        EXPECT_EQ(r.slot(2), "Abreve") << entry;
        EXPECT_EQ(r.slot(130), "") << entry;
        ASSERT_EQ(r.afm->storedPairCount, 4) << entry;
        // The slots expected for the pairs in file order. T and o have no entry in the character
        // section, yet their pair is kept as 84 and 111, since the names come from the encoding.
        const int want[4][2] = {{65, 86}, {84, 111}, {65, 1}, {2, 86}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(r.afm->kernPairs[static_cast<std::size_t>(i)].first, want[i][0]) << entry << " pair " << i;
            EXPECT_EQ(r.afm->kernPairs[static_cast<std::size_t>(i)].second, want[i][1]) << entry << " pair " << i;
        }
    }
}

// An entry read token by token after entries read at once: a C value that is no number
// keeps the value of the last number read before it, wherever that stood (a B value, a
// name that is a number, a WX value), with enough entries before it that they are read in
// windows of the file and, for the short file, up to its end.
TEST(AfmReader, AnEntryReadTokenByTokenKeepsTheLastNumberOfTheEntriesBefore) {
    struct Case {
        const char* before;
        int slot;   // where the name of the entry with "C x" goes
    };
    // In the first case the last number before "C x" is the 70 that ends the B values, so Bee goes
    // to slot 70. In the second the B values are letters, which leaves the name 12 as the last
    // number; in the third it is the width 9. In the last the ligature names after 71 are no
    // numbers and do not disturb it.
    const Case cases[] = {
        {"C 65 ; WX 722 ; N A ; B 0 0 40 70 ;\n", 70},
        {"C 66 ; WX 722 ; N 12 ; B a b c d ;\n", 12},
        {"C 67 ; WX 9 ;\n", 9},
        {"C 68 ; WX 722 ; N D ; B 0 0 40 71 ; L D E ;\n", 71},
    };
    std::string padding;
    // The padding uses codes 100 to 111, away from the slots the cases expect, and it stands
    // before the entry of the case, so its own last number, 4, is replaced before "C x" is
    // reached.
    for (int i = 0; i < 12; ++i) padding += "C " + std::to_string(100 + i) + " ; WX 500 ; N p" + std::to_string(i) + " ; B 1 2 3 4 ;\n";
    for (const Case& c : cases) {
        for (const std::string& lead : {std::string(), padding}) {
            SCOPED_TRACE(std::to_string(lead.size()) + " bytes before: " + c.before);
            // With the first tail many bytes follow the entry, though those after EndFontMetrics
            // are not read as data; with the empty one the file ends right behind it, with neither
            // end keyword.
            for (const std::string& tail : {std::string("EndCharMetrics\nEndFontMetrics\n" + padding), std::string()}) {
                AfmRun r(kHead + "StartCharMetrics 20\n" + lead + c.before + "C x ; N Bee ;\n" + tail);
                ASSERT_NE(r.afm, nullptr);
                EXPECT_EQ(r.slot(c.slot), "Bee");
            }
        }
    }
}

// The kern pairs' names find their slots whatever their length (up to eight bytes and more,
// names that share their first eight), asked again and again, and at the very end of the
// file, where fewer than eight bytes follow a name.
TEST(AfmReader, KernPairNamesFindTheirSlotsWhateverTheirLength) {
    // The lengths lie on both sides of eight: "abcdefgh" is exactly eight long, and the two names
    // after it differ from it only beyond the eighth character, so comparing just the first eight
    // would mix up their slots. The name at index i gets slot i + 1.
    const std::string names[] = {"a", "ab", "abcdefg", "abcdefgh", "abcdefghi", "abcdefghij", "b", "ba"};
    std::string text = kHead + "StartCharMetrics 8\n";
    for (int i = 0; i < 8; ++i) text += "C " + std::to_string(i + 1) + " ; WX 1 ; N " + names[i] + " ;\n";
    text += "EndCharMetrics\nStartKernPairs 64\n";
    std::vector<KernPair> expected;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            // Each of the 64 pairs has an amount of its own, from 0 down to -63: i = 2 and j = 3
            // give -19. A pair that is lost, swapped or stored twice therefore shows up in the
            // comparison.
            const auto amount = static_cast<std::int16_t>(-(i * 8 + j));
            text += "KPX " + names[i] + " " + names[j] + " " + std::to_string(amount) + "\n";
            expected.push_back(KernPair{static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(j + 1), amount});
        }
    AfmRun r(text);   // no end keywords: the file ends after the last pair
    ASSERT_NE(r.afm, nullptr);
    ASSERT_EQ(r.afm->storedPairCount, 64);
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(r.afm->kernPairs[k].first, expected[k].first);
        EXPECT_EQ(r.afm->kernPairs[k].second, expected[k].second);
        EXPECT_EQ(r.afm->kernPairs[k].amount, expected[k].amount);
    }
}

// The character's name has 40 letters and the one in the pair 35. Both are cut to the same 30
// before they are compared, so the pair still finds slot 66; cutting only one of them would lose
// it. It follows that names differing only after the thirtieth character count as the same.
TEST(AfmReader, NamesAreCutToThirtyCharacters) {
    const std::string longName(40, 'n');
    AfmRun r(kHead + "StartCharMetrics 2\nC 65 ; N A ;\nC 66 ; N " + longName + " ;\nEndCharMetrics\n"
             "StartKernPairs 1\nKPX A " + std::string(35, 'n') + " -9\nEndKernPairs\n");
    ASSERT_NE(r.afm, nullptr);
    EXPECT_EQ(r.slot(66), std::string(30, 'n'));
    ASSERT_EQ(r.afm->storedPairCount, 1);
    EXPECT_EQ(r.afm->kernPairs[0].second, 66);
}

// The five values of an entry are, in file order, degree, smallest size with its kern, and largest
// size with its kern. The second entry is checked in full because its values all differ, so two
// swapped fields would be noticed.
TEST(AfmReader, TrackKerning) {
    AfmRun r(kHead + "StartKernData\nStartTrackKern 2\n"
             "TrackKern -1 6 0 72 -1.5\nTrackKern -2 8 -0.25 48 -3\nEndTrackKern\nEndKernData\n"
             "EndFontMetrics\n");
    ASSERT_NE(r.afm, nullptr);
    ASSERT_EQ(r.afm->trackCount, 2);
    ASSERT_EQ(r.afm->tracks.size(), 2u);
    const TrackKernEntry& t = r.afm->tracks[1];
    EXPECT_EQ(t.degree, -2);
    EXPECT_EQ(t.minSize, 8);
    EXPECT_EQ(t.minKern, -0.25f);
    EXPECT_EQ(t.maxSize, 48);
    EXPECT_EQ(t.maxKern, -3.0f);
    EXPECT_EQ(r.afm->tracks[0].maxKern, -1.5f);
}

// Files that keep their data although they do not end properly.
TEST(AfmReader, FilesThatSimplyEndKeepTheirData) {
    struct Case { const char* what; std::string text; int ascender; int stored; std::string slot65; };
    // The Ascender differs from case to case, so a value cannot come from another case. A cut
    // entry is lost but what stands before it stays: "KPX V" adds no pair, and the unfinished C 66
    // does not harm A in slot 65. In the last two cases an Ascender of 5 follows the closing
    // keyword and must not replace the value already read.
    const Case cases[] = {
        {"no EndFontMetrics", kHead + "Ascender 700\n" + kChars + "StartKernPairs 1\nKPX A V -80\nEndKernPairs\n",
         700, 1, "A"},
        {"no line end at all", kHead + "CapHeight 1\nAscender 701", 701, 0, ""},
        {"inside the character metrics", kHead + "Ascender 702\nStartCharMetrics 9\nC 65 ; WX 722 ; N A ;\nC 66 ; WX",
         702, 0, "A"},
        {"inside the kern pairs", kHead + "Ascender 703\n" + kChars + "StartKernPairs 9\nKPX A V -80\nKPX V",
         703, 1, "A"},
        {"StartComposites ends the reading", kHead + "Ascender 704\nStartComposites 1\nAscender 5\n", 704, 0, ""},
        {"EndFontMetrics ends the reading", kHead + "Ascender 705\nEndFontMetrics\nAscender 5\n", 705, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AfmRun r(c.text);
        ASSERT_NE(r.afm, nullptr);
        EXPECT_EQ(r.afm->Ascender, c.ascender);
        EXPECT_EQ(r.afm->storedPairCount, c.stored);
        EXPECT_EQ(r.slot(65), c.slot65);
    }
}

TEST(AfmReader, FilesBreakingTheRulesAreDropped) {
    struct Case { const char* what; std::string text; };
    // Unlike a file that is merely cut short, each of these gives no data at all, not even the
    // values read before the fault. Keywords and values are compared with their case: "True" is
    // refused where "true" is accepted. In the last case EndKernData comes where EndTrackKern is
    // still awaited.
    const Case cases[] = {
        {"comment before StartFontMetrics", "Comment made by hand\n" + kHead + "EndFontMetrics\n"},
        {"empty file", ""},
        {"missing semicolon", kHead + "StartCharMetrics 1\nC 65 WX 722 ; N A ;\nEndCharMetrics\n"},
        {"IsFixedPitch neither true nor false", kHead + "IsFixedPitch True\nEndFontMetrics\n"},
        {"character count 0", kHead + "StartCharMetrics 0\nEndCharMetrics\n"},
        {"more characters than declared", kHead + "StartCharMetrics 1\nC 65 ; N A ;\nC 66 ; N B ;\nEndCharMetrics\n"},
        {"kern pair count 0", kHead + "StartKernPairs 0\nEndKernPairs\n"},
        {"kern pair count negative", kHead + "StartKernPairs -2\nEndKernPairs\n"},
        {"track section not closed", kHead + "StartTrackKern 1\nTrackKern 0 6 0 72 -1\nEndKernData\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AfmRun r(c.text);
        EXPECT_EQ(r.afm, nullptr);
    }
    // A file that cannot be opened gives null as well, here for a job without options, header or
    // progress screen.
    ImportJob job;
    job.tables.afmNames = std::make_unique<NameTable>();
    EXPECT_EQ(test::ReadAfm(job, "/nonexistent/dir/X.afm"), nullptr);
}

TEST(AfmReader, ShowsItsStagesAndCounters) {
    std::string pairs;
    // The same pair twenty times over: repeats are stored one by one and not merged. With the
    // unknown Q Q behind them 21 pairs are read and 20 stored, so the last counter text shows
    // which of the two numbers is used.
    for (int i = 0; i < 20; ++i) pairs += "KPX A V -" + std::to_string(i) + "\n";
    AfmRun r(kHead + kChars + "StartKernPairs 21\n" + pairs + "KPX Q Q 1\n" +
             "StartTrackKern 1\nTrackKern 0 6 0 72 -1\nEndTrackKern\nEndFontMetrics\n");
    ASSERT_NE(r.afm, nullptr);
    EXPECT_EQ(r.screen.textsOf(ProgressControl::FontLine).back(), "Test-Roman");
    // The whole sequence is compared, so a stage shown twice or in another order fails. These are
    // the texts the user sees, and rewording one in the program means changing it here too.
    EXPECT_EQ(r.screen.textsOf(ProgressControl::StageLine),
              (std::vector<std::string>{"", "Читаются AFM-метрики...", "Читаются AFM-пары кернинга...",
                                        "Читается AFM-трекинг..."}));
    EXPECT_EQ(r.screen.textsOf(ProgressControl::CharsCounter).back(), "4");
    // The step counter at step 16, then the stored count.
    EXPECT_EQ(r.screen.textsOf(ProgressControl::SubrsCounter),
              (std::vector<std::string>{"0", "16", "20"}));
    EXPECT_EQ(r.screen.textsOf(ProgressControl::HintsCounter).back(), "1");
    EXPECT_GE(r.screen.polls, 2);
}

TEST(AfmReader, CancelWhileReadingDropsTheData) {
    // Forty entries in each section are enough for the reader to poll the screen several times, so
    // that a Cancel can be placed inside either section.
    std::string chars = "StartCharMetrics 40\n";
    for (int i = 0; i < 40; ++i) chars += "C " + std::to_string(33 + i) + " ; WX 500 ; N g" + std::to_string(i) + " ;\n";
    std::string pairs = "StartKernPairs 40\n";
    for (int i = 0; i < 40; ++i) pairs += "KPX g1 g2 -" + std::to_string(i) + "\n";
    const std::string text = kHead + chars + "EndCharMetrics\n" + pairs + "EndKernPairs\nEndFontMetrics\n";
    for (long at : {1L, 8L}) {   // during the character metrics, during the pairs
        SCOPED_TRACE(at);
        AfmRun r(text, at);
        EXPECT_EQ(r.afm, nullptr);
        EXPECT_EQ(r.job.status.ErrorCode, 8401);
        EXPECT_EQ(r.screen.polls, at);   // reading stops at the poll that saw Cancel
    }
    // The same text without a Cancel is read in full, which shows that the nulls above come from
    // the Cancel and not from the text.
    AfmRun fine(text, 0);
    ASSERT_NE(fine.afm, nullptr);
    EXPECT_EQ(fine.afm->storedPairCount, 40);
}

}  // namespace
}  // namespace wxr

namespace wxr {
namespace {

// An error code that is already set when the reader is called makes it return null and is left as
// it was, so a Cancel given earlier is not lost.
TEST(AfmReader, APendingCancelIsKept) {
    test::TempDir dir;
    const std::string tmpl = dir.file("test.afm");
    ASSERT_TRUE(test::WriteFile(tmpl, "StartFontMetrics 2.0\nAscender 700\nEndFontMetrics\n"));
    ImportOptions options;
    ImportJob job;
    job.setup.options = &options;
    job.tables.afmNames = std::make_unique<NameTable>();
    job.status.ErrorCode = err::Cancelled;
    EXPECT_EQ(test::ReadAfm(job, tmpl), nullptr);
    EXPECT_EQ(job.status.ErrorCode, err::Cancelled);
    // With the code cleared, the same job and file give data, so it was the code alone that
    // stopped the first reading.
    job.status.ErrorCode = 0;
    EXPECT_NE(test::ReadAfm(job, tmpl), nullptr);
}

}  // namespace
}  // namespace wxr
