/*
 * Wraps a FreeType library and one face, and copies what they report into plain structs. Outlines
 * and composites go through the face's single glyph slot, which each FT_Load_Glyph overwrites, so
 * the slot is read right after the load that filled it. Names are turned into glyph indices, where
 * 0 stands both for the first glyph and for an unknown name.
 */
#include "support/freetype_oracle.h"

#include FT_OUTLINE_H

namespace wxr::test {

std::vector<FtPoint> FtOutline::contour(std::size_t c) const {
    if (c >= contourEnds.size()) return {};
    // contourEnds holds inclusive indices: with {3, 7}, contour 1 starts at 3 + 1 = 4 and ends at
    // 7, so the end iterator is at 8.
    std::size_t first = c == 0 ? 0 : static_cast<std::size_t>(contourEnds[c - 1] + 1);
    std::size_t last = static_cast<std::size_t>(contourEnds[c]);
    return {points.begin() + static_cast<std::ptrdiff_t>(first),
            points.begin() + static_cast<std::ptrdiff_t>(last + 1)};
}

std::unique_ptr<FtFont> FtFont::Open(const std::string& path, std::string* error) {
    // The constructor is private, so std::make_unique cannot be used. From here on the destructor
    // releases whatever was opened, also on the early returns.
    std::unique_ptr<FtFont> f(new FtFont);
    if (FT_Init_FreeType(&f->lib_) != 0) {
        if (error) *error = "FT_Init_FreeType failed";
        return nullptr;
    }
    if (FT_Error e = FT_New_Face(f->lib_, path.c_str(), 0, &f->face_); e != 0) {
        f->face_ = nullptr;
        if (error) *error = "FT_New_Face error " + std::to_string(e);
        return nullptr;
    }
    return f;
}

std::unique_ptr<FtFont> FtFont::FromMemory(std::string bytes, std::string* error) {
    std::unique_ptr<FtFont> f(new FtFont);
    if (FT_Init_FreeType(&f->lib_) != 0) {
        if (error) *error = "FT_Init_FreeType failed";
        return nullptr;
    }
    // FreeType reads from this buffer without copying it, so the bytes must stay in place as long
    // as the face. They are moved into the member before data() is taken, since moving a string
    // can change its address.
    f->memory_ = std::move(bytes);
    FT_Error e = FT_New_Memory_Face(f->lib_, reinterpret_cast<const FT_Byte*>(f->memory_.data()),
                                    static_cast<FT_Long>(f->memory_.size()), 0, &f->face_);
    if (e != 0) {
        f->face_ = nullptr;
        if (error) *error = "FT_New_Memory_Face error " + std::to_string(e);
        return nullptr;
    }
    return f;
}

FtFont::~FtFont() {
    // The face goes first: FT_Done_FreeType also destroys the library's remaining faces, so the
    // reverse order would release it twice.
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
}

long FtFont::glyphCount() const { return face_->num_glyphs; }

bool FtFont::isComposite(std::string_view name) const {
    const FT_UInt index = FT_Get_Name_Index(face_, const_cast<char*>(std::string(name).c_str()));
    // FT_LOAD_NO_RECURSE leaves a seac glyph as its list of parts; without it FreeType would merge
    // them and report a plain outline.
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_RECURSE) != 0) return false;
    return face_->glyph->format == FT_GLYPH_FORMAT_COMPOSITE;
}

bool FtFont::components(std::string_view name, FtComponent& base, FtComponent& accent) const {
    // isComposite is called for its load too: it leaves the subglyphs in the slot that the loop
    // reads.
    if (!isComposite(name) || face_->glyph->num_subglyphs != 2) return false;
    FtComponent* out[2] = {&base, &accent};
    for (FT_UInt i = 0; i < 2; ++i) {
        FT_Int sub = 0, a1 = 0, a2 = 0;
        FT_UInt flags = 0;
        FT_Matrix m;
        if (FT_Get_SubGlyph_Info(face_->glyph, i, &sub, &flags, &a1, &a2, &m) != 0) return false;
        char buf[64] = {};
        FT_Get_Glyph_Name(face_, static_cast<FT_UInt>(sub), buf, sizeof buf);
        out[i]->name = buf;
        out[i]->dx = a1;
        out[i]->dy = a2;
    }
    return true;
}

std::vector<std::string> FtFont::glyphNames() const {
    std::vector<std::string> names;
    char buf[256];
    for (FT_Long i = 0; i < face_->num_glyphs; ++i) {
        // A name that cannot be read still takes an entry, so position i remains glyph index i.
        if (FT_Get_Glyph_Name(face_, static_cast<FT_UInt>(i), buf, sizeof buf) == 0) names.emplace_back(buf);
        else names.emplace_back();
    }
    return names;
}

bool FtFont::hasGlyph(std::string_view name) const {
    std::string n(name);
    FT_UInt index = FT_Get_Name_Index(face_, n.c_str());
    if (index != 0) return true;
    // Index 0 is also the answer for "not found": compare the name of glyph 0.
    char buf[256];
    return FT_Get_Glyph_Name(face_, 0, buf, sizeof buf) == 0 && n == buf;
}

bool FtFont::outline(std::string_view name, FtOutline& out) const {
    out = FtOutline{};
    // Without this test an unknown name would load glyph 0 and return that outline.
    if (!hasGlyph(name)) return false;
    std::string n(name);
    FT_UInt index = FT_Get_Name_Index(face_, n.c_str());
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return false;
    FT_GlyphSlot slot = face_->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    const FT_Outline& o = slot->outline;
    for (int i = 0; i < o.n_points; ++i)
        out.points.push_back({o.points[i].x, o.points[i].y, FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON});
    for (int c = 0; c < o.n_contours; ++c) out.contourEnds.push_back(o.contours[c]);
    out.advance = slot->metrics.horiAdvance;
    // With no points the box keeps its zeros from the reset above.
    if (o.n_points > 0) {
        FT_BBox box;
        FT_Outline_Get_CBox(&o, &box);
        out.xMin = box.xMin; out.yMin = box.yMin; out.xMax = box.xMax; out.yMax = box.yMax;
    }
    return true;
}

bool FtFont::fontInfo(PS_FontInfoRec& info) const { return FT_Get_PS_Font_Info(face_, &info) == 0; }
bool FtFont::privateDict(PS_PrivateRec& priv) const { return FT_Get_PS_Font_Private(face_, &priv) == 0; }

std::string FtFont::postscriptName() const {
    const char* n = FT_Get_Postscript_Name(face_);
    return n ? n : "";
}

}  // namespace wxr::test
