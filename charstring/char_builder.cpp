#include "charstring/char_builder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "model/job.h"
#include "charstring/hints.h"
#include "charstring/stem_recording.h"
#include "charstring/subr_builder.h"
#include "resources/strings.h"

namespace wxr {

namespace {

// The GlyphNameTable slot of the glyph being converted, or -1. Stored names carry their
// closing zero byte once the encoding group is written, so the name is looked up with one,
// as the glyph records look it up.
int CurrentGlyphSlot(GlyphSite& site, const WholeGlyphName& glyphName) {
    // The name with its closing zero byte, made on the stack.
    const std::string_view given = glyphName.view();
    char name[sizeof glyphName.data + 1];
    std::memcpy(name, given.data(), given.size());
    std::size_t n = given.size();
    if (n == 0 || name[n - 1] != '\0') name[n++] = '\0';
    return site.slotOf(std::string_view(name, n));
}

}  // namespace

CharOutlineBuilder::CharOutlineBuilder(CharstringContext& context, GlyphSite& site, std::int16_t index)
    : OutlineBuilder(context, index), site_(site), scratch_(*context.scratch), hints_(context) {
    Start(index);
}

void CharOutlineBuilder::Start(std::int16_t index) {
    Restart(index);
    slot_ = CurrentGlyphSlot(site_, scratch_.cs.glyphName);
    hints_.StartGlyph();
    if (slot_ > 0)
        if (GlyphEntry* e = Entry()) e->hintReplacements.clear();
}

GlyphEntry* CharOutlineBuilder::Entry() {
    return ctx_.font->hasGlyphEntry(slot_) ? &(*ctx_.font->glyphs)[static_cast<std::size_t>(slot_)] : nullptr;
}

void CharOutlineBuilder::TooManyPoints() {
    std::string text(LoadString(8434, ctx_.language));
    text += scratch_.cs.glyphName.view();
    text += ") -> skipped";
    ctx_.fail(err::TooManyPointsGlyph, text);
}

void CharOutlineBuilder::AddPointAfterCheck(std::int16_t x, std::int16_t y, std::uint8_t type) {
    if (d.pointCount >= kMaxPoints) {
        TooManyPoints();
        return;
    }
    ++d.pointCount;
    std::vector<OutlinePoint>& points = scratch_.points;
    if (points.size() < static_cast<std::size_t>(d.pointCount) + 1)
        points.resize(static_cast<std::size_t>(d.pointCount) + 205);  // steps of 1024 bytes
    OutlinePoint& p = points[d.pointCount];
    p.x = x;
    p.type = type;
    if (type == pt::Call) {
        p.y = 0;
    } else {
        p.y = y;
        Widen(x, y);
    }
}

void CharOutlineBuilder::Seac(std::int16_t asb, std::int16_t adx, std::int16_t ady, std::int16_t bchar,
                              std::int16_t achar, std::int16_t /*index*/) {
    // Base code 245 is looked up in slot 13 where the encoding tables keep a name there;
    // with the standard vector alone slot 13 is empty and dotlessi stays at 245.
    const NameTable* const table = site_.glyphNames();
    if (bchar == 245 && table && !(*table)[13].empty()) bchar = 13;
    if (!table) return;
    const NameTable& names = *table;
    // A component code without a name leaves the glyph out; in strict mode that stops the job.
    auto unnamed = [&](const char* what, int code) {
        std::string_view glyph = scratch_.cs.glyphName.view();
        while (!glyph.empty() && glyph.back() == '\0') glyph.remove_suffix(1);
        ctx_.status->complain(false, "Bad seac " + std::string(what) + " " + std::to_string(code) + " in " + std::string(glyph));
    };
    if (bchar < 0 || bchar > 255 || names[bchar].view().empty() ||
        names[bchar].view() == std::string_view("\0", 1)) {
        unnamed("base", bchar);
        return;
    }
    if (site_.slotOf(names.whole(static_cast<std::size_t>(bchar))) < 0) return;
    // The standard name comes with its closing zero byte, like the stored names.
    std::string accent = site_.standardName(achar);
    if (accent.empty() || accent == std::string_view("\0", 1)) {
        unnamed("accent", achar);
        return;
    }
    if (site_.slotOf(accent) < 0) return;
    const int slot = slot_;
    if (slot < 0) site_.leftOut(scratch_.cs.glyphName.view());
    if (!ctx_.font->hasGlyphEntry(slot)) return;
    SeacRecord r;
    r.asb = asb;
    r.adx = adx;
    r.ady = ady;
    r.baseCode = bchar;
    r.accentCode = achar;
    r.slot = static_cast<std::int16_t>(slot);
    site_.addSeac(r);   // newest at the back
    if (ctx_.font->glyphs) {
        GlyphEntry& g = (*ctx_.font->glyphs)[static_cast<std::size_t>(slot)];
        g.advance = d.width;
        g.sidebearing = scratch_.cs.sidebearingX;
    }
}

Pen CharOutlineBuilder::Callsubr(std::int16_t index, std::int16_t n, Pen pen) {
    AppendSubrCall(*ctx_.font, d, n);
    SubrEntry* e = SubrAt(ctx_, n);
    // The subroutine replaces hints through the empty subroutine 3: the set starts at the
    // call, and its hints and the stems after it belong to it.
    if (e && e->replacesHintsInline) OpenInlineSet();
    if (e) d.flags |= static_cast<std::uint16_t>(e->flags & (sf::HasVStem3 | sf::HasHStem3));
    if (e && !(e->flags & sf::HintSubr) && n >= 0 && n <= ctx_.subrsCount) {
        if ((e->flags & sf::HasWidth) && !(d.flags & sf::HasWidth)) {
            d.width = e->width;
            scratch_.cs.sidebearingX = e->sidebearing;
        }
        std::int16_t ox = 0, oy = 0;
        if (n >= 1 && n < static_cast<int>(scratch_.subrOffsetX.size())) {
            ox = scratch_.subrOffsetX[n];
            oy = scratch_.subrOffsetY[n];
        }
        if (ox != 0 || oy != 0 || (e->flags & sf::LeadingMoveto)) {
            pen.x = static_cast<std::int16_t>(pen.x + ox);
            pen.y = static_cast<std::int16_t>(pen.y - oy);   // offsets are kept with y negated
            AddPoint(pen.x, pen.y, pt::Move);
            if (ctx_.failed()) return pen;
        }
        if (e->flags & sf::Draws) {
            if (d.pointCount == 0) {
                AddPoint(pen.x, pen.y, pt::Move);
                if (ctx_.failed()) return pen;
            }
            AddPoint(static_cast<std::int16_t>(e->outputNumber), 0, pt::Call);
            if (ctx_.failed()) return pen;
            pen.x = static_cast<std::int16_t>(pen.x + e->dx);
            pen.y = static_cast<std::int16_t>(pen.y - e->dy);
            Widen(pen.x, pen.y);
        }
    }
    AddSubrHints(index, n);
    return pen;
}

void CharOutlineBuilder::Write(std::int16_t index) {
    site_.write(*this, index, slot_);
}

// Stems and hint replacements.

void CharOutlineBuilder::AddSubrHints(std::int16_t /*index*/, std::int16_t n) {
    const SubrEntry* e = SubrAt(ctx_, n);
    if (!e) return;
    if (e->callCount == 0) {   // a walk that reaches this subroutine alone
        AddStoredHints(*this, *e);
        return;
    }
    SeenSubrs seen;
    WalkCalls(ctx_, n, seen, [&](std::int16_t, SubrEntry& s) { AddStoredHints(*this, s); });
}

void CharOutlineBuilder::OpenInlineSet() {
    if (ctx_.policy->hints == HintMode::Paste) return;   // one set
    GlyphEntry* entry = Entry();
    if (!entry) return;
    auto& list = entry->hintReplacements;
    AddReplacement(list, HintReplacement{d.pointCount, 3});
    hints_.OpenInlineSet(list.size() - 1);
}

void CharOutlineBuilder::HintReplace(std::int16_t index, std::int16_t n) {
    SubrEntry* e = SubrAt(ctx_, n);
    if (!e) return;
    e->flags |= sf::HintSubr;
    if (ctx_.policy->hints == HintMode::Paste) {
        AddSubrHints(index, n);
        return;
    }
    if (IsEmptySubr3(ctx_, n)) {
        OpenInlineSet();
        return;
    }
    hints_.CloseInlineSet();
    GlyphEntry* entry = Entry();
    if (!entry) return;
    scratch_.cs.hintSubrActive = true;
    AddReplacement(entry->hintReplacements, HintReplacement{d.pointCount, n});
    if (e->callCount == 0) {   // a walk that reaches this subroutine alone
        AddStoredHints(*this, *e);
    } else {
        SeenSubrs seen;
        WalkCalls(ctx_, n, seen, [&](std::int16_t m, SubrEntry& s) {
            AddStoredHints(*this, s);
            if (m != n) s.flags |= sf::HintSubr | sf::HintCallee;
        });
    }
    scratch_.cs.hintSubrActive = false;
}

}  // namespace wxr
