// The import job: everything one import shares, owned by one object that every
// stage receives explicitly. Capacities are fixed and enforced by the stages.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/font_header.h"
#include "model/glyph_table.h"
#include "model/import_options.h"
#include "model/text.h"
#include "model/interpreter_state.h"
#include "model/outline.h"
#include "exchange/exchange_writer.h"
#include "fontprog/encoding.h"
#include "fontprog/font_stream.h"
#include "fontprog/tokenizer.h"
#include "fontprog/values.h"
#include "model/metrics_data.h"

namespace wxr {

class Profile;
class OutlineBuilder;
class ProgressScreen;
class MessageScreen;

namespace err {
constexpr std::int16_t None = 0;
constexpr std::int16_t EndOfList = -1;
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
constexpr std::int16_t Complaint = 8500;
constexpr std::int16_t BadHex = 8888;
constexpr std::int16_t NotSupported = 0x7000;
}  // namespace err

constexpr int kMaxSubrs = 32767;   // Subrs entries kept: the int16 range
constexpr int kMaxPoints = 12000;
constexpr int kMaxHints = 300;
constexpr int kHintMapWords = 1024;
constexpr int kSubrCallListSize = 10240;
constexpr int kMaxOutputSubrs = 400;
constexpr std::size_t kResultPathSize = 80;
constexpr std::size_t kErrorTextChars = 50;

// The first subroutine (from 1) of each output number, and the table it was made for.
struct SubrOutputIndex {
    const SubrEntry* subrs = nullptr;
    std::size_t size = 0;
    int last = 0;
    int outputs = 0;
    std::vector<int> first;   // by output number; 0 where none has it
};

struct ImportJob {
    // --- set up by the program for the whole run -------------------------------
    ImportOptions* options = nullptr;      // the filter's option block
    FontHeader* header = nullptr;          // the application's font header
    Profile* profile = nullptr;            // gxw.ini
    ProgressScreen* progress = nullptr;    // where the progress window is shown
    MessageScreen* messages = nullptr;     // where job errors are shown
    bool progressOpen = false;             // the progress window exists (its screen may be none)

    // --- the job's outcome ------------------------------------------------------
    std::int16_t ErrorCode = 0;
    std::string ErrorText;                 // at most 50 characters: use SetError
    std::int16_t StrictLevel = 0;
    bool Succeeded = false;
    std::string WorkPath;                  // at most 255 characters
    std::string SourcePath;
    std::array<char, kResultPathSize> ResultPath{};  // zero-terminated

    // --- companion files --------------------------------------------------------
    std::unique_ptr<PfmMetrics> Pfm;       // PfmMetrics; HasPfm when set
    std::unique_ptr<AfmMetrics> Afm;       // AfmMetrics; HasAfm when set
    bool HasInf = false;
    bool hasPfm() const { return Pfm != nullptr; }
    bool hasAfm() const { return Afm != nullptr; }

    // --- font program counters and flags ---------------------------------------
    std::int16_t lenIV = 4;
    std::int16_t SubrsCount = 0;
    std::int16_t GlyphCount = 0;
    std::uint16_t subrCounter = 0;
    std::uint16_t glyphCounter = 0;
    std::uint16_t hintTotal = 0;
    std::uint16_t progressRefresh = 0;     // shared refresh counter of the progress displays
    FixedText<30> EncodingName;
    bool StandardEncodingLoaded = false;
    FixedText<15> RandomBytes;
    std::string PassThroughText;           // grows in steps of 1024, never above 65535 bytes
    bool HeaderWritten = false;
    bool SubrsRead = false;
    bool PrivateDone = false;
    bool CharStringsDone = false;
    bool headerOnly = false;               // ReadFontHeaderOnly is running
    bool pollingOff = false;               // progress polling turned off (header-only read)
    bool savedPasteSubrs = false;          // PasteSubrs before a maker's signature switched it on
    std::int16_t privateDictSize = 0;
    std::int16_t fontInfoSize = 0;

    // --- the readers' state -------------------------------------------------------
    FontStream stream;
    Tokenizer tok;
    ProcedureWords words;
    ExchangeWriter writer;
    InterpreterState cs;
    // Called with each finished builder right before its Write (tests look at the outline
    // there); empty normally.
    std::function<void(OutlineBuilder&, std::int16_t)> beforeWrite;

    // --- per-job tables (allocated by the driver at step 7, freed at the end) ----
    int maxGlyphs = kDefaultMaxGlyphs;               // glyph slots 1..maxGlyphs (MaxGlyphs)
    int glyphsLeftOut = 0;                           // glyphs that found no slot
    std::vector<CodeName> ugl2ps;                    // at most 741 records
    CodeIndex ugl2psIndex;                           // LookupCode on ugl2ps, hashed
    std::unique_ptr<NameTable> glyphNames;           // GlyphNameTable
    std::unique_ptr<NameTable> afmNames;             // AfmNameTable
    std::unique_ptr<NameTable> standardEncoding;     // StandardEncodingTable, on demand
    std::vector<OutlinePoint> subrPoints;            // SubrPointBuffer, numbered from 1
    std::vector<OutlinePoint> points;                // PointBuffer, numbered from 1
    std::vector<std::uint8_t> work;                  // WorkBuffer, positions from 1
    std::array<Hint, kMaxHints + 1> hhints{};        // entries 1..300
    std::array<Hint, kMaxHints + 1> vhints{};
    int hhintCount = 0;
    int vhintCount = 0;
    std::array<std::int16_t, 1250 + 1> SubrOffsetX{};
    std::array<std::int16_t, 1250 + 1> SubrOffsetY{};
    std::vector<SeacRecord> seacList;                // newest at the back
    std::uint16_t outputSubrCount = 0;

    // --- per-font tables (allocated when the font program opens) ----------------
    std::unique_ptr<GlyphTable> glyphs;
    std::vector<std::uint16_t> subrCalls;            // SubrCallList, at most 10240
    std::uint16_t subrCallCount = 0;                 // positions of subrCalls in use (from 1)
    std::array<std::uint16_t, kHintMapWords> hintMap{};
    int hintMapCount = 0;
    std::vector<SubrEntry> subrs;                    // SubrTable: SubrsCount + 16 entries
    mutable SubrOutputIndex subrByOutput;            // subroutines by output number, made on demand

    // Records the failure code and its composed text (cut at 50 characters).
    void SetError(std::int16_t code, std::string_view text = {});
    bool failed() const { return ErrorCode > 0; }
    // The slot has an entry in the GlyphTable.
    bool hasGlyphEntry(int slot) const {
        return glyphs != nullptr && slot >= 0 && slot < static_cast<int>(glyphs->size());
    }
    std::string resultPath() const { return std::string(ResultPath.data()); }
    void setResultPath(std::string_view p);           // cut to 79 bytes, zero-filled
};

// Charstring command names for messages: "hstem", "seac", "UNKNOWN", "40".
std::string CommandName(std::uint8_t command, std::uint8_t second);

}  // namespace wxr
