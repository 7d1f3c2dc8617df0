// The job's one error channel: the error codes the user and the host see, the status that
// keeps the first failure, and the tolerant complaint of the readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wxr {

struct ImportJob;

namespace err {
constexpr std::int16_t None = 0;
constexpr std::int16_t FileNotFound = 8000;
constexpr std::int16_t Cancelled = 8401;
constexpr std::int16_t UnexpectedEof = 8402;
constexpr std::int16_t ReadError = 8403;
constexpr std::int16_t PfbStructure = 8404;
constexpr std::int16_t SubrRange = 8412;
constexpr std::int16_t SubrZeroLength = 8413;
constexpr std::int16_t NoCharStringsSize = 8416;
constexpr std::int16_t StackEmpty = 8417;
constexpr std::int16_t StackOverflow = 8418;
constexpr std::int16_t FlexInSubr = 8419;
constexpr std::int16_t BadFileSize = 8422;
constexpr std::int16_t NotPfb = 8426;
constexpr std::int16_t ZeroLengthGlyph = 8436;
constexpr std::int16_t FileCreate = 8437;
constexpr std::int16_t FileWrite = 8438;
constexpr std::int16_t BadPfm = 8439;
constexpr std::int16_t UnexpectedCommand = 8441;
constexpr std::int16_t TooManySubrs = 8442;
constexpr std::int16_t TooManyPointsGlyph = 8444;
constexpr std::int16_t TooManyPointsSubr = 8445;
constexpr std::int16_t FileTooLarge = 8446;
constexpr std::int16_t Complaint = 8500;
constexpr std::int16_t BadHex = 8888;
constexpr std::int16_t NotSupported = 0x7000;
}  // namespace err

constexpr std::size_t kErrorTextChars = 50;

// The job's failure: its code (above zero) and composed text. The first failure stays
// until the next job starts, which clears the status (status = {}).
struct JobStatus {
    std::int16_t ErrorCode = 0;
    std::string ErrorText;   // at most 50 characters

    bool failed() const { return ErrorCode > 0; }
    // Records the failure unless one is recorded already; the text is cut at 50 characters.
    void fail(std::int16_t code, std::string_view text = {});
    // Reports the failure under code: a recorded one keeps its text, else code is recorded.
    void failAs(std::int16_t code);
};

// ok false and StrictLevel above 0: the failure 8500 with text (cut at 50 characters).
void Complain(ImportJob& job, bool ok, std::string_view text);

}  // namespace wxr
