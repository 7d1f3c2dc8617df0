// The job's side of the charstring stage: the context its runs read (taken from the job's
// font tables, reading, policy and progress window), and what the glyph builder asks of
// its site (slots, names, seac list, the write of a finished glyph).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "charstring/charstring_context.h"
#include "charstring/charstring_scratch.h"
#include "charstring/glyph_site.h"
#include "pipeline/import_job.h"

namespace wxr {

class JobCharstringSite final : public GlyphSite {
public:
    // scratch: the font's charstring state, which the site's runs work in.
    JobCharstringSite(ImportJob& job, CharstringScratch& scratch);
    JobCharstringSite(const JobCharstringSite&) = delete;
    JobCharstringSite& operator=(const JobCharstringSite&) = delete;

    // The context, brought up to date with what the font program has read so far (the
    // Subrs count, lenIV, the encoding) and with the progress window.
    CharstringContext& context();

    int slotOf(std::string_view name) override;
    void leftOut(std::string_view name) override;
    std::string standardName(int code) override;
    const NameTable* glyphNames() override;
    void addSeac(const SeacRecord& record) override;
    void write(OutlineBuilder& builder, std::int16_t index, int slot) override;

private:
    ImportJob& job_;
    CharstringContext ctx_;
};

// Inline: the pipeline brings the context up to date before every run.
inline CharstringContext& JobCharstringSite::context() {
    ctx_.subrsCount = job_.program.subrsCount;
    ctx_.lenIV = job_.program.lenIV;
    ctx_.standardEncodingLoaded = job_.program.standardEncodingLoaded;
    ctx_.language = job_.setup.language;
    ctx_.progress = job_.progress();
    return ctx_;
}

}  // namespace wxr
