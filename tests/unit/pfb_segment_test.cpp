// The PFB segment header reader that the font stream and the quick scanner share, and the
// two readers agreeing on the segments of the same files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_stream_fixture.h"
#include "fontprog/pfb_segment.h"
#include "fontprog/quick_scanner.h"

namespace wxr {
namespace {

using namespace fixture;

const std::uint8_t* Data(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

TEST(PfbSegment, HeadersAreReadWithTheirTypeAndLength) {
    struct Case {
        const char* what;
        std::string bytes;
        pfb::Header header;
        std::uint8_t type;
        std::uint32_t length;
    };
    const std::vector<Case> cases = {
        {"nothing", "", pfb::Header::None, 0, 0},
        {"one byte", "\x80", pfb::Header::None, 0, 0},
        {"no marker", std::string("\x7F\x01\x05\x00\x00\x00", 6), pfb::Header::None, 0, 0},
        {"text", std::string("\x80\x01\x05\x00\x00\x00", 6), pfb::Header::Whole, 1, 5},
        {"binary, all four length bytes", std::string("\x80\x02\x04\x03\x02\x81", 6), pfb::Header::Whole, 2,
         0x81020304u},
        {"end of file, tag only", std::string("\x80\x03", 2), pfb::Header::Tag, 3, 0},
        {"end of file, with a length", std::string("\x80\x03\x00\x00\x00\x00", 6), pfb::Header::Whole, 3, 0},
        {"length cut off", std::string("\x80\x02\x10\x00\x00", 5), pfb::Header::Tag, 2, 0},
        {"unknown type", std::string("\x80\x07\x01\x00\x00\x00", 6), pfb::Header::Whole, 7, 1},
    };
    for (const Case& c : cases) {
        pfb::Segment seg;
        seg.type = 99;
        EXPECT_EQ(pfb::ReadHeader(Data(c.bytes), c.bytes.size(), seg), c.header) << c.what;
        EXPECT_EQ(seg.type, c.type) << c.what;
        EXPECT_EQ(seg.length, c.length) << c.what;
        EXPECT_EQ(seg.data(), c.type == 1 || c.type == 2) << c.what;
    }
}

TEST(PfbSegment, DataEndsWhereTheFileDoes) {
    EXPECT_EQ(pfb::DataEnd(6, 10, 100), 16u);
    EXPECT_EQ(pfb::DataEnd(6, 94, 100), 100u);
    EXPECT_EQ(pfb::DataEnd(6, 95, 100), 100u);           // a length past the end: cut
    EXPECT_EQ(pfb::DataEnd(6, 0xFFFFFFFFu, 100), 100u);  // no overflow
    EXPECT_EQ(pfb::DataEnd(120, 4, 100), 100u);          // data that starts past the end
}

// The quick scanner's segments: the decrypted binary segment of a PFB, and a PFB whose
// binary segment states more bytes than the file has (cut where the file ends).
TEST(PfbSegment, TheQuickScannerFindsTheSegmentsTheStreamChecks) {
    TempDir dir;
    const std::string text = "%!PS-AdobeFont-1.0: Seg 1\n/FullName (Seg) def\ncurrentfile eexec\n";
    const std::string plain = "/Private 3 dict dup begin /Secret 1 def end";
    const std::string encrypted = Encrypt(std::string(kRandom) + plain);
    const std::string whole = Segment(1, text) + Segment(2, encrypted) + Segment(1, "cleartomark\n") + EofSegment();
    // The binary segment states 1000 bytes more than the file holds.
    const std::string cut =
        Segment(1, text) + "\x80\x02" + Le32(static_cast<std::uint32_t>(encrypted.size() + 1000)) + encrypted;

    for (const auto& [name, bytes, valid] :
         std::vector<std::tuple<std::string, std::string, bool>>{{"whole.pfb", whole, true}, {"cut.pfb", cut, false}}) {
        SCOPED_TRACE(name);
        const std::string path = dir.write(name, bytes);
        QuickScanner q;
        ASSERT_TRUE(q.OpenQuickScan(path));
        EXPECT_TRUE(q.IsPfb());
        q.SelectSegment(2);
        std::vector<std::string> words;
        for (std::int16_t t = q.ScanToken(); t != qs::End && words.size() < 100; t = q.ScanToken())
            if (t == qs::Word) words.emplace_back(q.Word());
        EXPECT_EQ(words, (std::vector<std::string>{"/Private", "3", "dict", "dup", "begin", "/Secret", "1", "def", "end"}));

        ReadingJob job;
        EXPECT_EQ(ValidateFontFile(job.reading, job.status, path), valid);
        if (!valid) {
            EXPECT_EQ(job.status.ErrorText, "Bad file - invalid file size - seg 2");
        }
    }
}

}  // namespace
}  // namespace wxr
