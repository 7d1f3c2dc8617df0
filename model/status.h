// The job's one error channel: the error codes the user and the host see, and the
// Diagnostics that keep the first failure, the strict level and the readers' complaints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wxr {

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

// What a stage reports: the first failure (its code, above zero, and composed text) and the
// strict level that decides whether an irregular value is a failure. The job's Diagnostics
// are cleared when a job starts (the level is then read from the profile); a companion
// file is read with Diagnostics of its own.
struct Diagnostics {
    std::int16_t ErrorCode = 0;
    std::string ErrorText;       // at most 50 characters
    std::int16_t StrictLevel = 0;   // above 0: irregular values are failures (8500)

    bool failed() const { return ErrorCode > 0; }
    bool strict() const { return StrictLevel > 0; }
    // Records the failure unless one is recorded already; the text is cut at 50 characters.
    void fail(std::int16_t code, std::string_view text = {});
    // Reports the failure under code: a recorded one keeps its text, else code is recorded.
    void failAs(std::int16_t code);
    // A failure that no strict level forgives: recorded as fail does, and the level becomes 1.
    void failStrict(std::int16_t code, std::string_view text = {});
    // ok false and the level above 0: the failure 8500 with text.
    void complain(bool ok, std::string_view text);
    // Forgets the failure; the strict level stays.
    void clearFailure();
};

}  // namespace wxr
