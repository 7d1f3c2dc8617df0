// The parts of an import job that the stages are given one by one: the program's set-up,
// the outcome, the job's and the font's tables, and their capacities. The job that holds
// them (pipeline/import_job.h) is seen only by the pipeline and the program.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/code_table.h"
#include "model/conversion_policy.h"
#include "model/font_header.h"
#include "model/font_program_info.h"
#include "model/glyph_table.h"
#include "model/import_options.h"
#include "model/job_settings.h"
#include "model/language.h"
#include "model/metrics_data.h"
#include "model/outline.h"
#include "model/progress_sink.h"
#include "model/status.h"
#include "model/text.h"

namespace wxr {

class Profile;
class ExchangeWriter;
class ProgressScreen;
class MessageScreen;

// The SubrTable has this many entries past the declared count, for the numbers just past it.
constexpr int kSubrTableSpare = 16;
// A callsubr number up to this far past the declared count still calls (a spare entry);
// one beyond it only drops its number.
constexpr int kSubrCallReach = 11;
constexpr int kMaxPoints = 12000;
constexpr int kMaxHints = 300;
constexpr int kHintMapWords = 1024;
constexpr int kSubrCallListSize = 10240;
constexpr int kMaxOutputSubrs = 400;
constexpr std::size_t kResultPathSize = 80;
// The subroutines whose offsets the charstring stage keeps (subrOffsetX and subrOffsetY).
constexpr std::size_t kSubrOffsetEntries = 1250;

// The first subroutine (from 1) of each output number, and the table it was made for.
struct SubrOutputIndex {
    const SubrEntry* subrs = nullptr;
    std::size_t size = 0;
    int last = 0;
    int outputs = 0;
    std::vector<int> first;   // by output number; 0 where none has it
};

// The boxes of kept subroutines (xmin, ymin, xmax, ymax, y upwards) measured while glyphs
// are converted, for the subroutines whose calls reach no call cycle: their box is the same
// from every caller. Made on demand for the table it was made for; a subroutine read or
// converted anew forgets them.
struct SubrBoxIndex {
    const SubrEntry* subrs = nullptr;
    std::size_t size = 0;
    int last = 0;
    int outputs = 0;
    std::uint16_t entriesRead = 0;                    // FontProgramInfo::subrCounter when made
    std::vector<std::array<std::int16_t, 4>> boxes;   // by subroutine number
    std::vector<std::uint8_t> known;                  // 1 where boxes holds the box
};

// Set by the program for the whole run: kept from job to job.
struct JobSetup {
    ImportOptions* options = nullptr;      // the filter's option block
    FontHeader* header = nullptr;          // the application's font header
    Profile* profile = nullptr;            // gxw.ini, for the program's own reads and writes
    JobSettings settings;                  // filled from the profile at job start
    ProgressScreen* progress = nullptr;    // where the progress window is shown
    MessageScreen* messages = nullptr;     // where job errors are shown
    bool progressOpen = false;             // the progress window exists (its screen may be none)
    Language language = Language::Stored;  // of the messages, stage texts and captions shown
};

// What the job did, for the program and the host: cleared when a job starts.
struct JobOutcome {
    bool Succeeded = false;
    std::string WorkPath;                  // a job text's path: at most 255 characters
    std::string SourcePath;
    std::array<char, kResultPathSize> ResultPath{};  // zero-terminated
    int maxGlyphs = kDefaultMaxGlyphs;     // glyph slots 1..maxGlyphs (MaxGlyphs) of this job
    int glyphsLeftOut = 0;                 // glyphs that found no slot
    int glyphsWritten = 0;                 // glyph groups written to the exchange file
    int kernPairsWritten = 0;              // kern pair records written
    char kernPairsFrom = 0;                // where they came from: 'A' the AFM file, 'P' the PFM file
    bool resultComplete = false;           // the exchange file is finished: it is the host's answer

    std::string resultPath() const { return std::string(ResultPath.data()); }
    void setResultPath(std::string_view p);   // cut to 79 bytes, zero-filled
};

// The job's tables: made when a job starts (AllocateJobTables), given back at its end.
struct JobTables {
    std::vector<CodeName> ugl2ps;                    // at most 741 records
    CodeIndex ugl2psIndex;                           // LookupCode on ugl2ps, hashed
    std::unique_ptr<NameTable> glyphNames;           // GlyphNameTable
    std::unique_ptr<NameTable> afmNames;             // AfmNameTable
    std::unique_ptr<NameTable> standardEncoding;     // StandardEncodingTable, on demand
    std::vector<SeacRecord> seacList;                // newest at the back
    std::uint16_t outputSubrCount = 0;
    // Companion files.
    std::unique_ptr<PfmMetrics> pfm;                 // PfmMetrics; HasPfm when set
    std::unique_ptr<AfmMetrics> afm;                 // AfmMetrics; HasAfm when set
    bool HasInf = false;

    bool hasPfm() const { return pfm != nullptr; }
    bool hasAfm() const { return afm != nullptr; }
};

// The font program's tables: made while it is read, given back when it ends.
struct FontTables {
    std::unique_ptr<GlyphTable> glyphs;
    std::vector<std::uint16_t> subrCalls;            // SubrCallList, at most 10240
    std::uint16_t subrCallCount = 0;                 // positions of subrCalls in use (from 1)
    std::array<std::uint16_t, kHintMapWords> hintMap{};
    int hintMapCount = 0;
    std::vector<SubrEntry> subrs;                    // SubrTable: subrsCount + kSubrTableSpare entries
    mutable SubrOutputIndex subrByOutput;            // subroutines by output number, made on demand
    mutable SubrBoxIndex subrBoxes;                  // boxes of kept subroutines, made on demand

    // The slot has an entry in the GlyphTable.
    bool hasGlyphEntry(int slot) const {
        return glyphs != nullptr && slot >= 0 && slot < static_cast<int>(glyphs->size());
    }
};

}  // namespace wxr
