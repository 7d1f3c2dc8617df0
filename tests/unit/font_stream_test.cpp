/*
 * Checks the font stream byte by byte: which files are refused and with what message, where
 * segment bounds fall, and what bytes and tokens come out of PFB and PFA files. Small fonts are
 * built in memory, written to a temporary directory, opened on a fresh job and read back through
 * GetByte, GetBytes or ReadToken. Where eexec is handled explicitly, the cleartext is read first,
 * then StartEexec is called, then reading goes on into the encrypted part. Results are judged by
 * three things the calls share through the job: the returned bytes, the status, and the random
 * bytes set aside. The last tests cover plain text streams, which skip decoding and complain of
 * some failures only in strict mode.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <random>

#include "model/job.h"
#include "font_stream_fixture.h"
#include "fontprog/font_stream.h"
#include "fontprog/tokenizer.h"

namespace wxr {
namespace {

using namespace fixture;

// Ends with the CR after "eexec", 67 bytes in all. Tests that build a PFA by hand add "\n" after
// it, so the encrypted part there follows a CR LF pair, and that LF must not show up in the
// decrypted output.
const std::string kText1 = "%!PS-AdobeFont-1.0: Test 001\n/FontName /Test def\ncurrentfile eexec\r";
// 106 bytes of plain text. Encrypted with four random bytes in front it takes 110, the length
// expected for the binary segment.
const std::string kPrivate = "dup /Private 8 dict dup begin\n/lenIV 4 def\n/BlueValues [-10 0 500 510] def\nend\nmark currentfile closefile\n";
const std::string kTrailer = std::string(64, '0') + "\ncleartomark\n";

struct BadFileCase {
    // Besides labelling a failure, this text picks the expected error code: the case called "19
    // bytes" is looked up by name in the loop, so both places must be renamed together.
    const char* what;
    Bytes bytes;
    const char* text;   // expected ErrorText
};

// Lengthens with blanks and never cuts. The tag cases need it so that they fail for their first
// characters and not for being too short.
Bytes Padded(Bytes b, std::size_t n) {
    b.resize(std::max(b.size(), n), ' ');
    return b;
}

TEST(FontStreamValidate, EveryReasonAsListed) {
    // Three sound parts from which the cases are put together, so that each file is good up to the
    // one spot its message names.
    const Bytes seg1 = Segment(1, kText1);
    // Eight encrypted bytes are enough to pass the size check, since later cases with this segment
    // get as far as segment 3; a length of 4 is refused.
    const Bytes bin = Segment(2, Encrypt("abcdefgh"));
    const Bytes seg3 = Segment(1, kTrailer);
    // Byte strings holding zero bytes are given with an explicit length, or they would end at the
    // first zero. In "19 bytes" the header claims 0x0d = 13 bytes and 13 follow, so only the total
    // of 6 + 13 is at fault and the message has no reason after the dash. In "binary negative"
    // 0xFFFFFFF0 is -16 as a signed number, and must be reported as a bad segment size, not as
    // running beyond the file.
    const BadFileCase cases[] = {
        {"FontType1 tag", Padded("%!FontType1-1.0: Test\n", 40), "Bad file - tag missing - 8001"},
        {"other start", Padded("hello world, not a font", 40), "Bad file - tag missing - 8001"},
        {"19 bytes", Bytes("\x80\x01\x0d\x00\x00\x00", 6) + Bytes(13, 'x'), "Bad file - "},
        {"seg1 length 0", Segment(1, "") + bin + seg3 + EofSegment(), "Bad file - invalid segment size - seg 1"},
        {"seg1 beyond", Bytes("\x80\x01", 2) + Le32(5000) + kText1, "Bad file - invalid file size - seg 1"},
        {"tag before binary", seg1 + Bytes("\x80\x05", 2) + Le32(8) + "abcdefgh" + seg3 + EofSegment(),
         "Bad file - tag missing - 8002"},
        {"binary length 4", seg1 + Segment(2, "abcd") + seg3 + EofSegment(), "Bad file - invalid segment size - seg 2"},
        {"binary negative", seg1 + Bytes("\x80\x02", 2) + Le32(0xFFFFFFF0u) + "abcdefgh" + seg3 + EofSegment(),
         "Bad file - invalid segment size - seg 2"},
        {"binary beyond", seg1 + Bytes("\x80\x02", 2) + Le32(9000) + "abcdefgh" + seg3,
         "Bad file - invalid file size - seg 2"},
        {"tag after binary", seg1 + bin + Bytes("\x80\x07", 2) + Le32(3) + "abc" + EofSegment(),
         "Bad file - tag missing - 8001(secondary)"},
        {"end segment right after binary", seg1 + bin + EofSegment(), "Bad file - tag missing - 8001(secondary)"},
        {"seg3 length 0", seg1 + bin + Segment(1, "") + EofSegment() + "pad", "Bad file - invalid segment size - seg 3"},
        {"seg3 beyond", seg1 + bin + Bytes("\x80\x01", 2) + Le32(700) + kTrailer, "Bad file - invalid file size - seg 3"},
        {"no end segment", seg1 + bin + seg3 + "xx", "Bad file - tag missing - 8003"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.write("bad.pfb", c.bytes);
        // Each call gets its own job because a status keeps its first failure; on a shared job the
        // second call would only show the result of the first.
        ReadingJob job;
        EXPECT_FALSE(ValidateFontFile(job.reading, job.status, path));
        EXPECT_EQ(job.status.ErrorText, c.text);
        // 50 characters is the limit for an error text; the same length is used for cutting the
        // "Stream done: " message further down.
        EXPECT_LE(job.status.ErrorText.size(), 50u);
        ReadingJob job2;
        EXPECT_FALSE(OpenFontStream(job2.reading, job2.status, path));
        EXPECT_EQ(job2.status.ErrorText, c.text);
        // A file of the wrong shape is no font program; only the short file has its own code.
        EXPECT_EQ(job2.status.ErrorCode, std::string_view(c.what) == "19 bytes" ? err::BadFileSize : err::NotPfb);
    }
}

// A file that can't be opened shares its error code with one that is too short, but leaves the
// text empty, where the short file gives "Bad file - ".
TEST(FontStreamValidate, MissingFileGives8422) {
    ReadingJob job;
    EXPECT_FALSE(ValidateFontFile(job.reading, job.status, "/nonexistent/dir/x.pfb"));
    EXPECT_EQ(job.status.ErrorCode, err::BadFileSize);
    EXPECT_TRUE(job.status.ErrorText.empty());
    ReadingJob job2;
    EXPECT_FALSE(OpenFontStream(job2.reading, job2.status, "/nonexistent/dir/x.pfb"));
    EXPECT_EQ(job2.status.ErrorCode, err::BadFileSize);   // the first failure stays
    EXPECT_TRUE(job2.status.ErrorText.empty());
}

// With these texts the numbers are: segment 1 at 6 with 67 bytes, segment 2 at 6 + 67 + 6 = 79
// with 110, segment 3 at 79 + 110 + 6 = 195 up to 272. Starts point behind the six-byte headers,
// and ends are exclusive.
TEST(FontStreamValidate, SegmentBoundsOfAPlainPfbAndAPfa) {
    TempDir dir;
    Bytes pfb = Pfb(kText1, kPrivate, kTrailer);
    ReadingJob job;
    ASSERT_TRUE(ValidateFontFile(job.reading, job.status, dir.write("a.pfb", pfb)));
    const FontStream& s = job.reading.stream;
    EXPECT_FALSE(s.isPfa);
    EXPECT_FALSE(s.multiSegment);
    EXPECT_EQ(s.seg1Start, 6);
    EXPECT_EQ(s.seg1Len, static_cast<std::int32_t>(kText1.size()));
    EXPECT_EQ(s.seg2Start, 6 + s.seg1Len + 6);
    EXPECT_EQ(s.seg2Len, static_cast<std::int32_t>(kPrivate.size() + 4));
    EXPECT_EQ(s.seg3Start, s.seg2Start + s.seg2Len + 6);
    EXPECT_EQ(s.seg3End, s.seg3Start + static_cast<std::int32_t>(kTrailer.size()));
    EXPECT_EQ(s.end, s.seg3End);
    // The end leaves out the two-byte end marker: 272 + 2 = 274, the size of the file.
    EXPECT_EQ(s.end + 2, static_cast<std::int32_t>(pfb.size()));

    ReadingJob job2;
    Bytes pfa = Pfa(kText1, kPrivate, 64);
    ASSERT_TRUE(ValidateFontFile(job2.reading, job2.status, dir.write("a.pfa", pfa)));
    EXPECT_TRUE(job2.reading.stream.isPfa);
    // A PFA has no segment markers, so its end is simply the file size.
    EXPECT_EQ(job2.reading.stream.end, static_cast<std::int32_t>(pfa.size()));
}

// What the tokenizer sees of a font with the given cleartext and private part:
// cleartext, then four blanks for the random bytes, then the decrypted text.
Bytes Expected(std::size_t n) { return (kText1 + "    " + kPrivate).substr(0, n); }

// Returns n bytes counted from the start of the file's cleartext, so n must include that text and
// the four blanks for the random bytes. StartEexec has to come right after the last cleartext
// byte, before anything of the encrypted part is read. After a failure the result is shorter than
// n and ends with the zero byte that the failing GetByte returned.
Bytes ReadAfterEexec(ReadingJob& job, std::size_t n) {
    Bytes out;
    for (std::size_t i = 0; i < kText1.size() && !job.failed(); ++i) out.push_back(static_cast<char>(GetByte(job.reading, job.status)));
    StartEexec(job.reading);
    while (out.size() < n && !job.failed()) out.push_back(static_cast<char>(GetByte(job.reading, job.status)));
    return out;
}

TEST(FontStreamRead, PfbHidesHeadersAndDecryptsTheBinarySegment) {
    TempDir dir;
    ReadingJob job;
    ASSERT_TRUE(OpenFontStream(job.reading, job.status, dir.write("a.pfb", Pfb(kText1, kPrivate, kTrailer))));
    EXPECT_TRUE(job.reading.stream.decodingOn);
    // Opening a font leaves this marker in lastName, whereas opening a text stream leaves it
    // empty.
    EXPECT_EQ(job.reading.tok.lastName, "not a token");
    Bytes all = DrainBytes(job);
    ASSERT_FALSE(job.failed()) << job.status.ErrorCode;
    // Six blanks stand for a segment header and four for the random bytes, so each file byte from
    // offset 6 up to 272 gives exactly one byte: 67 + 6 + 4 + 106 + 6 + 77 = 266.
    EXPECT_EQ(all, kText1 + "      " + "    " + kPrivate + "      " + kTrailer);
    EXPECT_EQ(job.reading.randomBytes.view(), kRandom);
    // The end is reported before any read goes past it; only the next GetByte turns it into a
    // failure.
    EXPECT_TRUE(StreamDone(job.reading));
    // One byte more is a read past the end.
    EXPECT_EQ(GetByte(job.reading, job.status), 0);
    EXPECT_EQ(job.status.ErrorCode, err::UnexpectedEof);
}

TEST(FontStreamRead, MultiSegmentPfbKeepsHeadersAwayFromTheTokenizer) {
    TempDir dir;
    const std::string text2 = "/Extra true def\ncurrentfile eexec\r";
    // "currentfile eexec\r" is 11 + 1 + 5 + 1 = 18 characters; text2 brings it back in the second
    // segment.
    const std::string text1 = kText1.substr(0, kText1.size() - 18);   // without "currentfile eexec\r"
    // Encrypted once as a whole and then cut into pieces of 30, 7 and 73 bytes, so the key must
    // run on across the headers. Restarting it at a segment would spoil everything from offset 30.
    Bytes enc = Encrypt(std::string(kRandom) + kPrivate);
    Bytes file = Segment(1, text1) + Segment(1, text2) + Segment(2, enc.substr(0, 30)) + Segment(2, enc.substr(30, 7)) +
                 Segment(2, enc.substr(37)) + Segment(1, kTrailer) + EofSegment();
    ReadingJob job;
    std::string path = dir.write("m.pfb", file);
    ASSERT_TRUE(ValidateFontFile(job.reading, job.status, path));
    EXPECT_TRUE(job.reading.stream.multiSegment);
    // With several segments of a kind there is no single binary start to record, so it stays 0,
    // and the end is the whole file including the end marker.
    EXPECT_EQ(job.reading.stream.seg2Start, 0);
    EXPECT_EQ(job.reading.stream.end, static_cast<std::int32_t>(file.size()));

    ASSERT_TRUE(OpenFontStream(job.reading, job.status, path));
    Bytes all = DrainBytes(job);
    ASSERT_FALSE(job.failed()) << job.status.ErrorCode;
    // Headers between two segments of the same kind vanish without a trace. Only the changes from
    // text to binary and back leave six blanks, otherwise a token running over a segment border
    // would be split.
    EXPECT_EQ(all, text1 + text2 + "      " + "    " + kPrivate + "      " + kTrailer);
    // Holds as a test for leaked headers because the expected text is plain ASCII, while every
    // header begins with 0x80.
    EXPECT_EQ(all.find('\x80'), Bytes::npos);
    EXPECT_EQ(job.reading.randomBytes.view(), kRandom);
}

TEST(FontStreamRead, HexPfaSkipsLineBreaksAndSetsRandomBytesAside) {
    TempDir dir;
    for (std::string_view lineEnd : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(lineEnd)));
        Bytes enc = Encrypt(std::string(kRandom) + kPrivate);
        Bytes file = kText1 + "\n" + HexLines(enc, 64, lineEnd) + kTrailer;
        ReadingJob job;
        ASSERT_TRUE(OpenFontStream(job.reading, job.status, dir.write("h.pfa", file)));
        // The count stops at the last private byte, before the trailer, which isn't encrypted.
        Bytes got = ReadAfterEexec(job, kText1.size() + 4 + kPrivate.size());
        ASSERT_FALSE(job.failed()) << job.status.ErrorCode << " " << job.status.ErrorText;
        EXPECT_TRUE(job.reading.stream.hexEexec);
        EXPECT_EQ(got, Expected(got.size()));
        EXPECT_EQ(job.reading.randomBytes.view(), kRandom);
    }
}

TEST(FontStreamRead, HexPfaWithShortLinesIsStillHexadecimal) {
    TempDir dir;
    Bytes enc = Encrypt(std::string(kRandom) + kPrivate);
    // Six digits to a line put several line breaks inside the stretch examined to tell hexadecimal
    // from binary. They must be passed over and not taken as a sign of binary data.
    Bytes file = kText1 + "\n" + HexLines(enc, 6) + kTrailer;
    ReadingJob job;
    ASSERT_TRUE(OpenFontStream(job.reading, job.status, dir.write("s.pfa", file)));
    Bytes got = ReadAfterEexec(job, kText1.size() + 4 + kPrivate.size());
    EXPECT_TRUE(job.reading.stream.hexEexec);
    EXPECT_EQ(got, Expected(got.size()));
    EXPECT_EQ(job.reading.randomBytes.view(), kRandom);
}

TEST(FontStreamRead, BinaryPfaIsDecryptedByteByByte) {
    TempDir dir;
    ReadingJob job;
    // A line width of 0 writes the encrypted part as raw bytes instead of hexadecimal digits.
    ASSERT_TRUE(OpenFontStream(job.reading, job.status, dir.write("b.pfa", Pfa(kText1, kPrivate, 0))));
    Bytes got = ReadAfterEexec(job, kText1.size() + 4 + kPrivate.size());
    ASSERT_FALSE(job.failed());
    EXPECT_FALSE(job.reading.stream.hexEexec);
    EXPECT_EQ(got, Expected(got.size()));
    EXPECT_EQ(job.reading.randomBytes.view(), kRandom);
}

TEST(FontStreamRead, EexecMetAgainInABinaryPfaRestartsOnTheFileBytes) {
    // The encrypted part read so far names eexec once more: the bytes from there are the
    // file's own again, decrypted with the running key, and four more random bytes go aside.
    const std::string first = "dup eexec\n";
    // One run of the cipher over everything, so the second eexec must go on with the key as it
    // stands; a key set back to its start would make garbage of WXYZ and all that follows.
    const Bytes enc = Encrypt(std::string(kRandom) + first + "WXYZ" + kPrivate);
    TempDir dir;
    ReadingJob job;
    ASSERT_TRUE(OpenFontStream(job.reading, job.status, dir.write("e.pfa", kText1 + "\n" + enc)));
    // Stops exactly behind "dup eexec\n", so the next byte of the file is the encrypted W.
    Bytes got = ReadAfterEexec(job, kText1.size() + 4 + first.size());
    EXPECT_EQ(got, kText1 + "    " + first);
    StartEexec(job.reading);
    Bytes rest;
    while (rest.size() < 4 + kPrivate.size() && !job.failed()) rest.push_back(static_cast<char>(GetByte(job.reading, job.status)));
    ASSERT_FALSE(job.failed()) << job.status.ErrorCode;
    EXPECT_EQ(rest, "    " + kPrivate);
    // The second four bytes are added to the first four, not put in their place.
    EXPECT_EQ(job.reading.randomBytes.view(), std::string(kRandom) + "WXYZ");
}

TEST(FontStreamRead, BinaryPfaBeginningWithHexDigitsIsStillBinary) {
    // Random bytes whose encryption starts with four hexadecimal digits: only the
    // look-ahead over 60 characters tells that the part is binary.
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::mt19937 rng(11);
    std::string random(4, '\0');
    // A byte is one of the 22 hexadecimal digits in 22 of 256 cases, so four in a row turn up
    // about once in 18,000 tries. The fixed seed makes each run find the same bytes, and the
    // assertion below stops the test if none were found.
    for (int tries = 0; tries < 2000000; ++tries) {
        for (char& c : random) c = static_cast<char>(rng());
        Bytes e = Encrypt(random);
        if (isHex(e[0]) && isHex(e[1]) && isHex(e[2]) && isHex(e[3])) break;
    }
    // The cipher's output depends only on the bytes up to that point, so the first four stay the
    // same digits when the private part is added.
    Bytes enc = Encrypt(random + kPrivate);
    ASSERT_TRUE(isHex(enc[0]) && isHex(enc[1]) && isHex(enc[2]) && isHex(enc[3]));
    TempDir dir;
    ReadingJob job;
    ASSERT_TRUE(OpenFontStream(job.reading, job.status, dir.write("h.pfa", kText1 + "\n" + enc)));
    Bytes got = ReadAfterEexec(job, kText1.size() + 4 + kPrivate.size());
    ASSERT_FALSE(job.failed()) << job.status.ErrorCode;
    EXPECT_FALSE(job.reading.stream.hexEexec);
    EXPECT_EQ(got, Expected(got.size()));
    EXPECT_EQ(job.reading.randomBytes.view(), random);
}

TEST(FontStreamRead, BadHexPairIs8888WithItsCharacters) {
    TempDir dir;
    Bytes enc = HexLines(Encrypt(std::string(kRandom) + kPrivate), 64);
    // The two offsets are the halves of one pair, which is why the message names both. They lie
    // past the first 60 characters, so the part is still taken for hexadecimal and the fault is
    // met while decoding.
    enc[70] = 'x';   // second line, inside a pair
    enc[71] = 'G';
    ReadingJob job;
    ASSERT_TRUE(OpenFontStream(job.reading, job.status, dir.write("x.pfa", kText1 + "\n" + enc)));
    // 200 is more than the 110 encrypted bytes, so the loop is ended by the failure and not by its
    // count.
    ReadAfterEexec(job, kText1.size() + 200);
    EXPECT_EQ(job.status.ErrorCode, err::BadHex);
    EXPECT_EQ(job.status.ErrorText, "invalid expression $xG");
}

TEST(FontStreamRead, GetBytesMatchesSingleBytes) {
    TempDir dir;
    // One PFB, one binary PFA and one hexadecimal PFA, so that bulk reading is compared on each
    // way of decoding. Both PFAs have an empty trailer, as the expected text ends with the private
    // part there.
    const Bytes files[] = {Pfb(kText1, kPrivate, kTrailer), Pfa(kText1, kPrivate, 0, ""), Pfa(kText1, kPrivate, 64, "")};
    std::mt19937 rng(7);
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        std::string path = dir.write("g.font", files[f]);
        ReadingJob one, bulk;
        ASSERT_TRUE(OpenFontStream(one.reading, one.status, path));
        ASSERT_TRUE(OpenFontStream(bulk.reading, bulk.status, path));
        // The PFB's segment header between the parts goes out as six blanks.
        const Bytes want = kText1 + (f == 0 ? "      " : "") + "    " + kPrivate + (f == 0 ? "      " + kTrailer : "");
        const std::size_t total = want.size();
        Bytes a, b;
        while (a.size() < total) {
            // Met exactly once per file: the limit below makes a chunk end at this size, and every
            // later chunk adds at least one byte.
            if (a.size() == kText1.size()) {
                StartEexec(one.reading);
                StartEexec(bulk.reading);
            }
            // Keeps a chunk from reaching over the point where StartEexec is due. With 60 bytes
            // read the limit is 67, so at most 7 are taken even if 23 were drawn.
            std::size_t limit = a.size() < kText1.size() ? kText1.size() : total;
            std::size_t n = std::min<std::size_t>(rng() % 23 + 1, limit - a.size());
            for (std::size_t i = 0; i < n; ++i) a.push_back(static_cast<char>(GetByte(one.reading, one.status)));
            std::string chunk(n, '\0');
            EXPECT_EQ(GetBytes(bulk.reading, bulk.status, reinterpret_cast<std::uint8_t*>(chunk.data()), n), n);
            b += chunk;
        }
        EXPECT_FALSE(one.failed());
        EXPECT_FALSE(bulk.failed());
        EXPECT_EQ(a, b);
        EXPECT_EQ(a, want);
        // Equal bytes alone would not show a bulk read that leaves the stream at another place
        // than single reads do.
        EXPECT_EQ(one.reading.stream.position, bulk.reading.stream.position);
        EXPECT_EQ(one.reading.randomBytes.view(), bulk.reading.randomBytes.view());
    }
}

TEST(FontStreamRead, GetBytesStopsAtTheEndWithZeros) {
    TempDir dir;
    ReadingJob job;
    ASSERT_TRUE(OpenTextStream(job.reading, job.status, dir.write("t.afm", "abc")));
    // Filled with nines so that the zeros checked below must have been written by GetBytes.
    std::uint8_t buf[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(GetBytes(job.reading, job.status, buf, 6), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 6), std::string("abc\0\0\0", 6));
    EXPECT_EQ(job.status.ErrorCode, err::UnexpectedEof);
}

TEST(FontStreamRead, GetBytesCountsOnlyGoodBytesAfterAnEarlierFailure) {
    TempDir dir;
    ReadingJob job;
    ASSERT_TRUE(OpenTextStream(job.reading, job.status, dir.write("t.afm", "abcd")));
    job.status.ErrorCode = err::Complaint;   // a failure before: the count must still be right
    std::uint8_t buf[8] = {};
    // Counting must not rest on the job's status, which is bad from the start here; four good
    // bytes are still four.
    EXPECT_EQ(GetBytes(job.reading, job.status, buf, 8), 4u);
    EXPECT_EQ(job.status.ErrorCode, err::Complaint);
    // The job keeps the earlier code, but the stream notes the read past its end in a status of
    // its own.
    EXPECT_EQ(job.reading.stream.status, -3);
}

TEST(FontStreamRead, EexecRightAtTheSegmentEndOfAPfb) {
    // The word "eexec" ends the text segment: the segment header separates it.
    TempDir dir;
    const std::string text = "%!PS-AdobeFont-1.0: T\n/FontName /T def currentfile eexec";
    ReadingJob job;
    // Nor does a blank end the binary part: the next header keeps "closefile" apart.
    ASSERT_TRUE(OpenFontStream(job.reading, job.status, dir.write("e.pfb", Pfb(text, "/Private 3 dict closefile", "0000\ncleartomark"))));
    std::vector<std::string> toks;
    while (!job.failed() && !StreamDone(job.reading)) {
        toks.emplace_back(ReadToken(job.reading, job.status));
        // Must happen before the next token is read, since that token already lies in the
        // encrypted part.
        if (toks.back() == "eexec") {
            StartEexec(job.reading);
            EXPECT_TRUE(job.reading.stream.eexecActive);
        }
    }
    ASSERT_FALSE(job.failed());
    // The leading slash of a name is dropped, the opening comment line comes as one token, and
    // neither headers nor random bytes leave any token behind.
    const std::vector<std::string> want = {"%!PS-AdobeFont-1.0: T", "FontName", "T", "def", "currentfile", "eexec",
                                           "Private", "3", "dict", "closefile", "0000", "cleartomark"};
    EXPECT_EQ(toks, want);
    EXPECT_EQ(job.reading.randomBytes.view(), kRandom);
    CloseFontStream(job.reading, job.status);
    EXPECT_FALSE(job.reading.stream.decodingOn);
    EXPECT_TRUE(job.reading.tok.token.empty());
    EXPECT_TRUE(job.reading.tok.lastName.empty());
    EXPECT_TRUE(StreamDone(job.reading));
}

// The stream remembers a read past its end apart from the job's error code, and closing looks at
// that memory.
TEST(FontStreamText, CloseComplainsOfABadStatusOnlyWhenStrict) {
    TempDir dir;
    for (int strict : {0, 1}) {
        ReadingJob job;
        job.status.StrictLevel = static_cast<std::int16_t>(strict);
        ASSERT_TRUE(OpenTextStream(job.reading, job.status, dir.write("t.inf", "x")));
        GetByte(job.reading, job.status);
        GetByte(job.reading, job.status);   // past the end
        EXPECT_EQ(job.status.ErrorCode, err::UnexpectedEof);
        // Clearing the code also lets the complaint made on closing show, because a failure
        // already there would be kept.
        job.status.ErrorCode = 0;   // the metrics readers' failures are ignored
        CloseTextStream(job.reading, job.status);
        EXPECT_EQ(job.status.ErrorCode, strict ? err::Complaint : 0);
        EXPECT_EQ(job.status.ErrorText, strict ? "Stream done" : "");

        ReadingJob font;
        font.status.StrictLevel = static_cast<std::int16_t>(strict);
        std::string path = dir.write("f.pfb", Pfb(kText1, kPrivate, kTrailer));
        ASSERT_TRUE(OpenFontStream(font.reading, font.status, path));
        DrainBytes(font);
        GetByte(font.reading, font.status);   // past the end
        font.status.ErrorCode = 0;
        CloseFontStream(font.reading, font.status);
        EXPECT_EQ(font.status.ErrorCode, strict ? err::Complaint : 0);
        // The font stream's message adds the path, which may be long in a temporary directory, so
        // the expected text is cut in the same way.
        EXPECT_EQ(font.status.ErrorText, strict ? CutChars("Stream done: " + path, 50) : "");
    }
}

TEST(FontStreamRead, ReadPastEndAndReadErrorAreDistinct) {
    TempDir dir;
    ReadingJob job;
    ASSERT_TRUE(OpenTextStream(job.reading, job.status, dir.write("t.inf", "ab")));
    // Set by hand in place of a real disk error. Bytes already at hand are still delivered, and
    // only the read after them fails, with a code other than the one for a plain end.
    job.reading.stream.readFailed = true;   // the file could not be read beyond these bytes
    EXPECT_EQ(GetByte(job.reading, job.status), 'a');
    EXPECT_EQ(GetByte(job.reading, job.status), 'b');
    EXPECT_EQ(GetByte(job.reading, job.status), 0);
    EXPECT_EQ(job.status.ErrorCode, err::ReadError);
}

TEST(FontStreamText, CompanionFilesAreNotDecoded) {
    TempDir dir;
    // A hexadecimal escape runs on as long as hexadecimal digits follow, and works here only
    // because S and the closing quote are none. In a PFB these pairs would open segments; here
    // they must come through unchanged.
    Bytes bytes = "\x80\x01StartFontMetrics 2.0\n\x80\x02";
    ReadingJob job;
    ASSERT_TRUE(OpenTextStream(job.reading, job.status, dir.write("t.afm", bytes)));
    EXPECT_FALSE(job.reading.stream.decodingOn);
    EXPECT_EQ(DrainBytes(job), bytes);
    EXPECT_FALSE(job.failed());
    CloseTextStream(job.reading, job.status);
    EXPECT_TRUE(StreamDone(job.reading));
}

TEST(FontStreamText, MissingFileComplainsOnlyInStrictMode) {
    ReadingJob tolerant;
    EXPECT_FALSE(OpenTextStream(tolerant.reading, tolerant.status, "/nonexistent/a.afm"));
    // The tolerant case leaves no error behind, so the return value is the only sign that nothing
    // was opened.
    EXPECT_EQ(tolerant.status.ErrorCode, 0);
    ReadingJob strict;
    strict.status.StrictLevel = 1;
    EXPECT_FALSE(OpenTextStream(strict.reading, strict.status, "/nonexistent/a.afm"));
    EXPECT_EQ(strict.status.ErrorCode, err::Complaint);
    EXPECT_EQ(strict.status.ErrorText, "Stream INIT: /nonexistent/a.afm");
}

TEST(FontStreamText, OpeningClearsTheTokenizer) {
    TempDir dir;
    ReadingJob job;
    job.reading.tok.token.assign("old");
    // Leftovers of an earlier file. A pushed-back bracket that survived would come out ahead of
    // "FontName" as the first token of the new one.
    job.reading.tok.pushed = '[';
    job.reading.tok.lastName.assign("Old");
    ASSERT_TRUE(OpenTextStream(job.reading, job.status, dir.write("t.inf", "FontName (A)\n")));
    EXPECT_EQ(job.reading.tok.pushed, 0);
    EXPECT_TRUE(job.reading.tok.lastName.empty());
    EXPECT_EQ(ReadToken(job.reading, job.status), "FontName");
}

}  // namespace
}  // namespace wxr
