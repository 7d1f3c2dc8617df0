// Plain words looked at ahead and taken at once leave the tokenizer and the stream exactly as
// reading the same tokens one by one with ReadToken does: the same token, class, values,
// pending delimiter, place in the stream and last name after every token.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_stream_fixture.h"
#include "fontprog/font_stream.h"
#include "fontprog/tokenizer.h"
#include "model/job.h"

namespace wxr {
namespace {

using namespace fixture;

struct State {
    std::string token;
    int cls = 0;
    std::int32_t intValue = 0;
    float realValue = 0;
    char pushed = 0;
    std::int32_t position = 0;
    std::size_t filePos = 0;
    std::string lastName;
    int error = 0;
    bool operator==(const State&) const = default;
};

State Snap(const ReadingJob& job) {
    const Tokenizer& t = job.reading.tok;
    return {t.token.str(), t.tokenClass, t.intValue, t.realValue, t.pushed,
            job.reading.stream.position, job.reading.stream.filePos, t.lastName.str(), job.status.ErrorCode};
}

std::string Show(const State& s) {
    return "'" + s.token + "' class " + std::to_string(s.cls) + " values " + std::to_string(s.intValue) + "/" +
           std::to_string(s.realValue) + " pushed " + std::to_string(static_cast<int>(s.pushed)) + " at " +
           std::to_string(s.position) + "/" + std::to_string(s.filePos) + " last name '" + s.lastName + "' error " +
           std::to_string(s.error);
}

using Open = bool (*)(ReadingJob&, std::string_view);

// The states after each token read one by one, up to the end of the data.
std::vector<State> OneByOne(Open open, const std::string& path) {
    ReadingJob job;
    EXPECT_TRUE(open(job, path));
    std::vector<State> states;
    while (!StreamDone(job.reading) && !job.failed() && states.size() < 10000) {
        ReadToken(job.reading, job.status);
        states.push_back(Snap(job));
        if (job.reading.tok.token == "eexec") StartEexec(job.reading);
    }
    return states;
}

// The same tokens, taken up to `step` words at a time where they are plain words (the last
// taken as a known integer when integer is set and it is one), one by one elsewhere.
void CompareTaken(Open open, const std::string& path, const std::vector<State>& want, int step, bool integer) {
    SCOPED_TRACE("step " + std::to_string(step) + (integer ? ", integer" : ""));
    ReadingJob job;
    ASSERT_TRUE(open(job, path));
    PlainWords words;
    std::size_t done = 0;
    while (done < want.size()) {
        int n = std::min(LookAhead(job.reading, job.status, words, step, false), step);
        // A stream that starts to decrypt after "eexec" is told so before the next token.
        for (int k = 0; k < n; ++k)
            if (words[k] == "eexec") n = k + 1;
        if (n > 0) {
            std::int32_t iv = 0;
            float rv = 0;
            if (integer && plain_token::WordNumber(words[n - 1], iv, rv) == tc::Integer) TakeWords(job.reading, words, n, iv);
            else TakeWords(job.reading, words, n);
            done += static_cast<std::size_t>(n);
        } else {
            words.clear();
            ReadToken(job.reading, job.status);
            ++done;
        }
        ASSERT_LE(done, want.size());
        ASSERT_EQ(Snap(job), want[done - 1]) << "after token " << done << ": " << Show(Snap(job)) << " instead of "
                                             << Show(want[done - 1]);
        if (job.reading.tok.token == "eexec") {
            words.clear();
            StartEexec(job.reading);
        }
    }
    EXPECT_TRUE(StreamDone(job.reading) || job.failed());
}

void CheckAllSteps(Open open, const std::string& path) {
    const std::vector<State> want = OneByOne(open, path);
    ASSERT_FALSE(want.empty());
    for (int step : {1, 2, 3, 4, 6, 32})
        for (bool integer : {false, true}) CompareTaken(open, path, want, step, integer);
}

bool OpenText(ReadingJob& job, std::string_view path) { return OpenTextStream(job.reading, job.status, path); }
bool OpenFont(ReadingJob& job, std::string_view path) { return OpenFontStream(job.reading, job.status, path); }

// Words of every length from 1 to 70 with one to three blanks between them, so that words
// and blanks meet the edges of the 64-byte windows at every offset.
std::string WindowEdges() {
    std::string s;
    for (int len = 1; len <= 70; ++len) {
        s += std::string(static_cast<std::size_t>(len), static_cast<char>('a' + len % 26));
        s += std::string(static_cast<std::size_t>(1 + len % 3), len % 2 ? ' ' : '\n');
        if (len % 7 == 0) s += std::to_string(len * 37 - 1000) + "\t";
    }
    return s + "end\n";
}

TEST(PlainWords, TakenAsReadOneByOne) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"metrics entries and kern pairs",
         "StartCharMetrics 3\nC 32 ; WX 278 ; N space ; B 191 0 191 0 ;\nC -1 ; WX 500 ; N a.sc ; B 1 -2 3 4 ;\n"
         "L f i fi ;\nStartKernPairs 2\nKPX A T -50\nKPX A V +7\nEndKernPairs\n"},
        {"window edges", WindowEdges()},
        {"words longer than the window and than the token", std::string(70, 'x') + " " + std::string(300, 'y') + " z\n"},
        {"delimiters after blanks and right after words",
         "abc /def [1 2] {x}(str) <41> %comment\nafter a(b)c d/e f[ g{ h< i% rest\nj\n"},
        {"numbers and words that are none",
         "1 -2 +3 1.5 16#FF 8#9 1234567890 12345678901 2147483648 - + . x1 1e5 1e -0 ; 5 abc ;\n"},
        {"last word without a line end", "x y z"},
        {"bytes above 127 and control bytes", "\xE9t\xE9 caf\xE9\x01" "b\x7f" "c\x1f" "d \xFF\n"},
        {"literal names between words", "/Name 12 def /Other x /Third\n"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CheckAllSteps(OpenText, dir.write("t.txt", c.text));
    }
}

// A font program: words before eexec, then its encrypted part, in binary (decrypted in
// place, plain from then on) and in hexadecimal (read byte by byte, no plain words).
TEST(PlainWords, TakenAsReadOneByOneAcrossEexec) {
    const std::string text = "%!PS-AdobeFont-1.0: T 001\n/FontName /T def /PaintType 0 def\n" + WindowEdges() +
                             "currentfile eexec\n";
    const std::string priv = "dup /Private 8 dict dup begin /BlueValues [-15 0 714 729] def /lenIV 4 def " +
                             WindowEdges() + " end closefile\n";
    TempDir dir;
    for (std::size_t perLine : {std::size_t{0}, std::size_t{64}}) {
        SCOPED_TRACE(perLine ? "hexadecimal" : "binary");
        CheckAllSteps(OpenFont, dir.write("f.pfa", Pfa(text, priv, perLine)));
    }
}

}  // namespace
}  // namespace wxr
