#include "pipeline/charstring_site.h"

#include "model/glyph_slots.h"
#include "model/job.h"
#include "model/progress_sink.h"
#include "pipeline/glyph_output.h"

namespace wxr {

JobCharstringSite::JobCharstringSite(ImportJob& job) : job_(job) {
    ctx_.font = &job.font;
    ctx_.scratch = &job.scratch;
    ctx_.policy = &job.policy;
    ctx_.status = &job.status;
    ctx_.progress = this;
    context();
}

CharstringContext& JobCharstringSite::context() {
    ctx_.subrsCount = job_.reading.SubrsCount;
    ctx_.lenIV = job_.reading.lenIV;
    ctx_.standardEncodingLoaded = job_.reading.StandardEncodingLoaded;
    ctx_.language = job_.setup.language;
    return ctx_;
}

int JobCharstringSite::slotOf(std::string_view name) { return LookupGlyphSlot(job_, name); }

void JobCharstringSite::leftOut(std::string_view name) { CountGlyphLeftOut(job_, name); }

std::string JobCharstringSite::standardName(int code) { return StandardName(job_, code); }

const NameTable* JobCharstringSite::glyphNames() { return job_.tables.glyphNames.get(); }

void JobCharstringSite::addSeac(const SeacRecord& record) { job_.tables.seacList.push_back(record); }

void JobCharstringSite::write(OutlineBuilder& builder, std::int16_t index) { WriteGlyph(job_, builder, index); }

bool JobCharstringSite::poll() { return PollProgress(job_); }

void JobCharstringSite::hintsCounted(long total) { SetProgressNumber(job_, ProgressControl::HintsCounter, total); }

void JobCharstringSite::stageText(std::string_view text) { SetProgressText(job_, ProgressControl::StageLine, text); }

}  // namespace wxr
