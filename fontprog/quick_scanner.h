// A self-contained token scanner for the file dialog: its own file access, PFB
// segments, eexec decryption of the binary segment, decoded string escapes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wxr {

namespace qs {  // ScanToken codes besides the brackets
constexpr std::int16_t End = -1;      // end of the selected segment (or no file)
constexpr std::int16_t Word = -2;     // a word or name is in Word()
constexpr std::int16_t String = -3;   // a string is in String()
constexpr std::int16_t LBracket = -(256 + '[');   // -347
constexpr std::int16_t RBracket = -(256 + ']');   // -349
constexpr std::int16_t LBrace = -(256 + '{');     // -379
constexpr std::int16_t RBrace = -(256 + '}');     // -381
}  // namespace qs

class QuickScanner {
public:
    static constexpr std::size_t kBlockSize = 16384;
    static constexpr std::size_t kWordSize = 256;
    static constexpr std::size_t kCommentSize = 256;
    static constexpr std::size_t kStringSize = 2048;

    QuickScanner() = default;
    ~QuickScanner();
    QuickScanner(const QuickScanner&) = delete;
    QuickScanner& operator=(const QuickScanner&) = delete;

    // Opens the file and selects segment 1. Returns whether the file is a Type 1 font
    // program (its text begins with "%!PS-AdobeFont-1.0" or "%!FontType1-1.0").
    bool OpenQuickScan(std::string_view path);
    bool IsOpen() const { return fd_ >= 0; }
    bool IsType1() const { return type1_; }
    // The file has PFB segments (its encrypted part is binary).
    bool IsPfb() const { return pfb_; }
    // 1 the first text segment, 2 the binary (eexec) segment, 3 the text after it;
    // any other number: the whole file without decryption.
    void SelectSegment(int n);
    std::int16_t ScanToken();
    // Whether Word() holds an integer: sign, decimal digits, optionally "#" and digits
    // of that base (2 to 36).
    bool ScanNumber(std::int32_t& value) const;
    // Reads n bytes, decrypted with the charstring key 4330, into String().
    void ReadCharstringBytes(std::int32_t n);
    void CloseQuickScan();

    std::string_view Word() const { return {word_.data(), word_.size()}; }
    std::string_view String() const { return {str_.data(), str_.size()}; }
    std::string_view Comment() const { return {comment_.data(), comment_.size()}; }

private:
    int NextByte();
    bool Fill();
    void Push(int c) { pushed_ = c; }
    void ReadComment();
    void ReadString();

    int fd_ = -1;
    bool type1_ = false;
    bool pfb_ = false;
    long long size_ = 0;
    long long segStart_[4] = {};
    long long segEnd_[4] = {};
    long long filePos_ = 0;     // next file offset to read into the block
    long long readEnd_ = 0;     // end of the selected segment
    bool decrypt_ = false;
    std::uint16_t r_ = 55665;
    std::vector<std::uint8_t> block_;
    std::size_t blockLen_ = 0, blockPos_ = 0;
    int pushed_ = -1;
    std::vector<char> word_, comment_, str_;
};

}  // namespace wxr
