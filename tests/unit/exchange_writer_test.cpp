// The record stream of the exchange file: both record-header forms, the length limit,
// the reading operations, the finished file's frame and the failure reports.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/exchange_output.h"
#include "exchange/job_file_frame.h"
#include "pipeline/import_job.h"
#include "exchange/exchange_reader.h"
#include "exchange/exchange_writer.h"
#include "pipeline/job_writer.h"
#include "exchange/tags.h"
#include "support/child_process.h"
#include "support/host_env.h"
#include "support/temp_dir.h"

namespace wxr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writer and reader meet only through the file at path_, inside a temporary directory of the
// test's own. A test therefore closes the writer before it reads bytes back or opens a reader.
class ExchangeWriterTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test goes on to write to a path
    // built from an empty directory name.
    void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
    Bytes fileBytes() const { return test::ReadBytes(path_); }
    // The first record header of the file r reads, into t and len.
    bool readFirstHeader(ExchangeReader& r, std::uint16_t& t, std::uint32_t& len) const {
        return r.ReadRecordHeader(t, len);
    }
    // The stream truncates the old file, so a loop can reuse path_, and its destructor flushes and
    // closes before the caller opens a reader.
    void writeFile(const Bytes& b) const {
        std::ofstream out(path_, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // Must stay declared before path_, whose initializer calls dir_.file(); members are
    // initialized in the order of declaration.
    test::TempDir dir_;
    std::string path_ = dir_.file("x.bin");
};

// Numbers are stored low byte first: the last four bytes 78 56 34 12 read back as 0x12345678.
// Offset 6 holds the version and offset 7 the file kind, here 5.
const Bytes kGoodHeader = {0xFF, 0x4E, 0x56, 0x53, 0x0A, 0x0D, 0x01, 0x05,
                           0x10, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12};

TEST_F(ExchangeWriterTest, ShortFormKeepsTheLengthLimit) {
    // One byte more than the short form can announce; the accepted record uses 65520 of them.
    std::vector<std::uint8_t> payload(65521, 0xAB);
    ExchangeWriter w;
    w.Open(path_);
    ASSERT_TRUE(w.IsOk());
    EXPECT_TRUE(w.WriteRecord(0x0300, payload.data(), 65520));
    // 65521 is 0xFFF1, one above the limit 0xFFF0. The refusal has to come before any byte is
    // written, otherwise the next header would land behind half a record.
    EXPECT_FALSE(w.WriteRecordHeader(0x0301, 65521));     // refused
    EXPECT_TRUE(w.IsOk());                                 // status unchanged
    EXPECT_EQ(w.Status(), 0);
    EXPECT_TRUE(w.WriteRecordHeader(0x0302, 0));
    w.Close();
    Bytes b = fileBytes();
    ASSERT_EQ(b.size(), 4u + 65520u + 4u);                 // nothing of the refused record
    // Tag 0x0300 gives 00 03 and length 65520 gives F0 FF, both low byte first.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{0x00, 0x03, 0xF0, 0xFF}));
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{0x02, 0x03, 0x00, 0x00}));
}

TEST_F(ExchangeWriterTest, LongFormCarriesThirtyTwoBitLengths) {
    ExchangeWriter w;
    w.Open(path_);
    // The tag picks the header form, not the length: 0x0301 with a large length is refused, while
    // 0xF001 gets a two-byte tag followed by a four-byte length.
    ASSERT_TRUE(w.WriteRecordHeader(0xF001, 0x00012345));
    std::vector<std::uint8_t> payload(0x12345, 7);
    ASSERT_TRUE(w.Write(payload.data(), payload.size()));
    ASSERT_TRUE(w.WriteRecordHeader(tag::End, 0));
    w.Close();
    Bytes b = fileBytes();
    // 0x12345 is 74565, so the file has 6 + 74565 + 4 = 74575 bytes.
    ASSERT_EQ(b.size(), 6u + 0x12345u + 4u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 6), (Bytes{0x01, 0xF0, 0x45, 0x23, 0x01, 0x00}));

    ExchangeReader r(path_);
    std::uint16_t t = 0;
    std::uint32_t len = 0;
    ASSERT_TRUE(readFirstHeader(r, t, len));
    EXPECT_EQ(t, 0xF001);
    EXPECT_EQ(len, 0x12345u);
    // If the skip fell short, the next header would be read out of the payload's sevens, as tag
    // 0x0707, and the check for the end record would fail.
    ASSERT_TRUE(r.SkipData(len));
    ASSERT_TRUE(r.ReadRecordHeader(t, len));
    EXPECT_EQ(t, tag::End);
}

TEST_F(ExchangeWriterTest, TextRecordsCarryOneClosingZero) {
    ExchangeWriter w;
    w.Open(path_);
    // The cast gives the null pointer a definite type for the overload choice. A null text is
    // written like an empty one.
    EXPECT_TRUE(w.WriteTextRecord(1025, static_cast<const char*>(nullptr)));
    EXPECT_TRUE(w.WriteTextRecord(1026, "Abc"));
    w.WriteWordRecord(1200, 0x1234);
    w.WriteNoteRecord("n");
    w.Close();
    // The length counts the closing zero, so "Abc" has length 4. Tag 1025 is 0x0401 and appears as
    // 01 04; the word record stores 0x1234 as 34 12.
    EXPECT_EQ(fileBytes(), (Bytes{0x01, 0x04, 0x01, 0x00, 0x00,                 // length 1, one zero
                                  0x02, 0x04, 0x04, 0x00, 'A', 'b', 'c', 0x00,
                                  0xB0, 0x04, 0x02, 0x00, 0x34, 0x12,
                                  0x06, 0x00, 0x02, 0x00, 'n', 0x00}));
}

TEST_F(ExchangeWriterTest, ReadHeaderChecksMagicVersionAndLineEnds) {
    struct Case { const char* what; std::size_t at; std::uint8_t value; bool accepted; };
    const Case cases[] = {
        {"as written", 0, 0xFF, true},
        {"version 0", 6, 0, true},
        {"version 2", 6, 2, false},
        {"first magic word", 0, 0xFE, false},
        {"second magic word", 3, 0x54, false},
        {"CR instead of LF", 4, 0x0D, false},
        {"LF instead of CR", 5, 0x0A, false},
    };
    // Each case starts from the good header and sets a single byte, so a refusal can be traced to
    // that byte. The first case writes back the value already there.
    for (const Case& c : cases) {
        Bytes b = kGoodHeader;
        b[c.at] = c.value;
        // An accepted header must leave the reader exactly behind its 16 bytes, which reading this
        // record proves.
        b.insert(b.end(), {0x07, 0x00, 0x00, 0x00});   // record 7 at offset 16
        writeFile(b);
        ExchangeReader r(path_);
        EXPECT_EQ(r.ReadHeader(), c.accepted) << c.what;
        EXPECT_EQ(r.headerValid, c.accepted ? 1 : 0) << c.what;
        if (c.accepted) {
            EXPECT_EQ(r.fileKind, 5) << c.what;
            EXPECT_EQ(r.headerValue, 0x12345678u) << c.what;
            std::uint16_t t = 0;
            // Preset to a value other than 0, so that the 0 expected below has to come from the
            // reader.
            std::uint32_t len = 9;
            ASSERT_TRUE(r.ReadRecordHeader(t, len)) << c.what;
            EXPECT_EQ(t, 7) << c.what;
            EXPECT_EQ(len, 0u) << c.what;
        }
    }
}

TEST_F(ExchangeWriterTest, TheEndRecordIsReportedAgainWithoutReading) {
    ExchangeWriter w;
    w.Open(path_);
    w.WriteRecordHeader(tag::End, 0);
    w.WriteRecord(0x0300, "xyz", 3);      // bytes after the end record are never read
    w.Close();
    ExchangeReader r(path_);
    std::uint16_t t = 0;
    std::uint32_t len = 0;
    ASSERT_TRUE(readFirstHeader(r, t, len));
    EXPECT_EQ(t, tag::End);
    for (int i = 0; i < 3; ++i) {
        // Values the reader must overwrite on each call; without them the results of the first
        // read would still satisfy the checks.
        t = 99;
        len = 99;
        ASSERT_TRUE(r.ReadRecordHeader(t, len));
        EXPECT_EQ(t, tag::End);
        EXPECT_EQ(len, 0u);
    }
    // Just the first four-byte header was consumed; the repeated calls did not move the position.
    EXPECT_EQ(r.GetPosition(), 4);
}

TEST_F(ExchangeWriterTest, FindRecordStopsAtTheWantedTagOrTheEnd) {
    ExchangeWriter w;
    w.Open(path_);
    w.WriteHeader();
    w.WriteRecordHeader(tag::Open, 0);
    w.WriteTextRecord(tag::FullName, "Some Font");
    // The payload holds zero bytes, so its length is passed explicitly. It is four words, low byte
    // first: 1, 2, 3, 4; box[6] is the low byte of the fourth.
    w.WriteRecord(tag::FontBBox, "\x01\x00\x02\x00\x03\x00\x04\x00", 8);
    w.WriteRecordHeader(tag::End, 0);
    w.Close();

    ExchangeReader r(path_);
    ASSERT_TRUE(r.ReadHeader());
    std::uint32_t len = 99;
    ASSERT_TRUE(r.FindRecord(tag::FontBBox, len));
    EXPECT_EQ(len, 8u);
    std::uint8_t box[8] = {};
    ASSERT_TRUE(r.ReadData(box, 8));
    EXPECT_EQ(box[6], 4);

    // The full name lies before the box that was just read and FindRecord moves forward, so
    // reading the header again is what takes the reader back to the start.
    ASSERT_TRUE(r.ReadHeader());
    ASSERT_TRUE(r.FindRecord(tag::FullName, len));
    std::string text;
    // len is 10, nine characters and the closing zero; the zero is consumed but does not become
    // part of text.
    ASSERT_TRUE(r.ReadText(static_cast<std::uint16_t>(len), text));
    EXPECT_EQ(text, "Some Font");

    len = 99;
    // A true result does not mean that the tag was found. A caller tells the two apart by endSeen,
    // or by a length it knows cannot be 0.
    ASSERT_TRUE(r.FindRecord(tag::Points, len));   // absent: stops at the end record
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(r.endSeen, 1);
}

TEST_F(ExchangeWriterTest, LongTextsAreReadWhole) {
    // With its closing zero the record is 1001 bytes long, which the short form still holds.
    std::string longText(1000, 'q');
    ExchangeWriter w;
    w.Open(path_);
    w.WriteTextRecord(tag::Notice, longText);
    w.Close();
    ExchangeReader r(path_);
    std::uint16_t t = 0;
    std::uint32_t len = 0;
    ASSERT_TRUE(readFirstHeader(r, t, len));
    std::string text;
    ASSERT_TRUE(r.ReadText(static_cast<std::uint16_t>(len), text));
    EXPECT_EQ(text, longText);
}

TEST_F(ExchangeWriterTest, ReadingPastTheEndFails) {
    // The header announces five bytes but one follows, so the header itself reads well and the
    // failure comes with the data.
    writeFile({0x07, 0x00, 0x05, 0x00, 'a'});
    ExchangeReader r(path_);
    std::uint16_t t = 0;
    std::uint32_t len = 0;
    ASSERT_TRUE(readFirstHeader(r, t, len));
    std::uint8_t buf[5];
    EXPECT_FALSE(r.ReadData(buf, 5));
    EXPECT_FALSE(r.IsOk());
    // The failure sticks: later reads fail too. t was 7 after the first header, so the 2 below
    // shows that a failed call also sets its outputs.
    EXPECT_FALSE(r.ReadRecordHeader(t, len));
    EXPECT_EQ(t, 2);        // outputs as preset
    EXPECT_EQ(len, 0u);
}

TEST_F(ExchangeWriterTest, WritesPastTheBufferReachTheFileInOrder) {
    ExchangeWriter w;
    w.Open(path_);
    w.WriteHeader();
    const std::int64_t at = w.GetPosition();
    ASSERT_EQ(at, 16);
    w.WriteRecord(tag::Composite, "0123456789", 10);
    // Being larger than the buffer, the filler forces bytes out to the file before the end record
    // is written, with a record on either side to show that the order holds.
    std::vector<std::uint8_t> filler(ExchangeWriter::kBufferSize + 10000, 1);   // more than the buffer holds
    w.Write(filler.data(), filler.size());
    const std::int64_t end = w.GetPosition();
    w.WriteRecordHeader(tag::End, 0);
    w.Close();
    const Bytes bytes = fileBytes();
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(end + 4));
    // The text starts behind the record's four-byte header and is ten bytes long, hence at + 4 to
    // at + 14.
    EXPECT_EQ(std::string(bytes.begin() + at + 4, bytes.begin() + at + 14), "0123456789");
    // Counting the ones across the whole stretch catches filler bytes that were lost or
    // overwritten where the buffer was emptied.
    EXPECT_EQ(std::count(bytes.begin() + at + 14, bytes.begin() + end, std::uint8_t{1}),
              static_cast<std::ptrdiff_t>(filler.size()));
}

TEST(ExchangeFile, FinishedFileHasTheJobFrame) {
    test::TempDir tmp;
    const std::string& dir = tmp.path();
    ASSERT_FALSE(dir.empty());
    ImportJob job;
    {
        hosttest::ScopedEnv tmpdir("TMPDIR", dir.c_str());
        CreateExchangeFile(job);
        // The writer's state lives in the job, not in the JobWriter. Short-lived JobWriter objects
        // made from the same job therefore see the same open file, path and status.
        FinishExchangeFile(JobWriter(job));
    }

    EXPECT_EQ(job.status.ErrorCode, 0);
    std::string path = job.outcome.resultPath();
    ASSERT_EQ(path.rfind(dir + "/ZEZ", 0), 0u) << path;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const Bytes b = test::ReadBytes(path);
    // A 16-byte header whose value is 0, then four records without data, tags 1, 4, 5 and 2, which
    // makes 32 bytes.
    EXPECT_EQ(b, (Bytes{0xFF, 0x4E, 0x56, 0x53, 0x0A, 0x0D, 0x01, 0x05, 0x10, 0, 0, 0, 0, 0, 0, 0,
                        0x01, 0, 0, 0, 0x04, 0, 0, 0, 0x05, 0, 0, 0, 0x02, 0, 0, 0}));
    EXPECT_FALSE(JobWriter(job).IsOpen());
}

TEST(ExchangeFile, APathThatWouldNotFitTheResultGoesToTmp) {
    test::TempDir tmp;
    ASSERT_FALSE(tmp.path().empty());
    // The 70 characters leave 9 of the 79 bytes for the parent directory, the slashes and the
    // file's own name, which is too little.
    const std::string deep = tmp.file(std::string(70, 'd'));
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
    ImportJob job;
    {
        hosttest::ScopedEnv tmpdir("TMPDIR", deep.c_str());
        CreateExchangeFile(job);
        FinishExchangeFile(JobWriter(job));
    }
    std::string path = job.outcome.resultPath();
    EXPECT_EQ(job.status.ErrorCode, 0);
    EXPECT_EQ(path.rfind("/tmp/ZEZ", 0), 0u) << path;
    EXPECT_LE(path.size(), 79u);
    EXPECT_EQ(JobWriter(job).Path(), path);
    // This file lies in /tmp itself, outside the test's temporary directory, so it has to be
    // removed by hand.
    std::remove(path.c_str());
}

// Runs body in a child process (which may lower its own limits) with its own
// temporary directory, removed afterwards whatever the child left; the child's exit
// status is the number of the first failed check, 0 when all held.
int InChild(int (*body)()) {
    test::TempDir tmp;
    // 99 lies outside the step numbers that the bodies return, so a missing directory is not
    // mistaken for a failed check.
    if (tmp.path().empty()) return 99;
    return test::InChild(body, tmp.path());
}

// In the child: the job's exchange file created, then files limited to limit bytes (writes
// past it fail instead of killing the child). 0, or the step that failed.
int CreateWithSizeLimit(ImportJob& job, rlim_t limit, std::string& path) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The file is created before the limit is set, so that a failure can come only from later
    // writes. The limit cannot simply be lifted again, hence the child process.
    CreateExchangeFile(job);
    if (job.status.ErrorCode != 0) return 1;
    path = job.outcome.resultPath();
    rlimit lim{limit, limit};
    return ::setrlimit(RLIMIT_FSIZE, &lim) != 0 ? 2 : 0;
}

int WriteFailureBody() {
    ImportJob job;
    std::string path;
    // Steps 1 and 2 belong to the helper, so this body's own numbers start at 3 and a result names
    // one check.
    if (int step = CreateWithSizeLimit(job, 8192, path)) return step;
    std::vector<std::uint8_t> big(4000, 9);
    // Enough records to pass the limit once the buffer has gone to the file.
    const int records = static_cast<int>((ExchangeWriter::kBufferSize + 8192) / 4000) + 2;
    // The division drops less than one record and two are added, so the payloads alone exceed
    // buffer and limit together. The loop ends at the first reported error.
    for (int i = 0; i < records && job.status.ErrorCode == 0; ++i) JobWriter(job).WriteRecord(tag::Points, big.data(), 4000);
    if (job.status.ErrorCode != err::FileWrite) return 3;
    if (job.status.ErrorText != CutChars("File write error: " + path, 50)) return 4;
    if (job.status.StrictLevel != 1) return 5;
    if (JobWriter(job).IsOk()) return 6;
    // Only the job's code is cleared. The writer stays failed, so the next call must set the code
    // again instead of passing as a success.
    job.status.ErrorCode = 0;                           // a later write fails and reports again
    if (JobWriter(job).WriteRecordHeader(tag::End, 0)) return 7;
    if (job.status.ErrorCode != err::FileWrite) return 8;
    std::remove(path.c_str());
    return 0;
}

TEST(ExchangeFile, AFailedWriteIsReportedAsAWriteError) {
    EXPECT_EQ(InChild(WriteFailureBody), 0);
}

int CloseFailureBody() {
    // The last bytes sit in the buffer until the file is closed: that failure counts too.
    ImportJob job;
    std::string path;
    // The finished frame is 32 bytes long, so a limit of 20 lets the file be created but not
    // completed.
    if (int step = CreateWithSizeLimit(job, 20, path)) return step;
    FinishExchangeFile(JobWriter(job));
    if (job.status.ErrorCode != err::FileWrite) return 3;
    // Even a failed close has to leave the writer closed.
    if (JobWriter(job).IsOpen()) return 4;
    std::remove(path.c_str());
    return 0;
}

TEST(ExchangeFile, AFailedCloseIsReportedAsAWriteError) {
    EXPECT_EQ(InChild(CloseFailureBody), 0);
}

int CreateFailureBody() {
    rlimit lim{0, 0};                  // no file can be opened any more
    // Descriptors that are already open keep working; only new ones are refused.
    if (::setrlimit(RLIMIT_NOFILE, &lim) != 0) return 1;
    ImportJob job;
    CreateExchangeFile(job);
    if (job.status.ErrorCode != err::FileCreate) return 2;
    if (job.status.ErrorText.rfind("File create error: ", 0) != 0) return 3;
    if (job.status.ErrorText.size() > 50) return 4;
    // The path stays empty, so no caller can take a file that was never made for a result.
    if (job.outcome.ResultPath[0] != 0) return 5;
    if (JobWriter(job).IsOpen()) return 6;
    return 0;
}

TEST(ExchangeFile, AFileThatCannotBeCreatedIsReported) {
    EXPECT_EQ(InChild(CreateFailureBody), 0);
}

TEST(TagNames, EveryRegistryTagHasAName) {
    const std::uint16_t registry[] = {
        1, 2, 4, 5, 257, 258, 259, 261, 262, 263, 264, 266, 513, 514, 515, 517, 518, 519, 520, 522,
        1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1037, 1038, 1039, 1040,
        1041, 1042, 1043, 1044, 1046, 1054, 1055, 1056, 1057, 1058, 1059, 1100, 1101, 1102, 1103,
        1104, 1105, 1106, 1107, 1108, 1109, 1110, 1111, 1115, 1118, 1121, 1200, 1201, 1205, 1206,
        1210, 1211, 1212, 1216, 1217, 1224, 1230, 1231, 1232, 1250, 1290, 1291, 1300, 1302, 1303,
        1304, 1305, 1306, 1400, 1450, 1500};
    // Guards the list itself: an entry dropped or added by mistake changes the count.
    EXPECT_EQ(std::size(registry), 86u);
    std::vector<std::string_view> names;
    for (std::uint16_t t : registry) {
        EXPECT_FALSE(tag::Name(t).empty()) << t;
        names.push_back(tag::Name(t));
    }
    // Sorting brings equal names next to each other, which is what adjacent_find needs to see a
    // duplicate.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());   // all distinct
    // 3 and 1036 are gaps in the list above; an unknown tag gives an empty name.
    EXPECT_TRUE(tag::Name(3).empty());
    EXPECT_TRUE(tag::Name(1036).empty());
    EXPECT_EQ(tag::Name(1232), "GlyphName");
}

}  // namespace
}  // namespace wxr
