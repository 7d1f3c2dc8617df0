/*
 * Builds the text of one .glif file and derives the id that ties a glyph's hints to its outline.
 * GlifText appends to a single string in a fixed order: advance, unicode values, outline, then the
 * lib with the hints. If the glyph has hint sets it calls HintId, which spells width and outline
 * through HintText and hashes a long result. The font serves that last step, where the glyphs
 * behind components are looked up by name.
 */
#include "tools/ufo/glif_writer.h"

#include <cstdio>

#include "tools/ufo/plist_writer.h"
#include "tools/ufo/sha512.h"

namespace wxr::ufo {

namespace {

// An off-curve point gives nullptr, which both callers test: HintText puts a space instead,
// GlifText leaves out the type and smooth attributes.
const char* KindName(PointKind k) {
    switch (k) {
        case PointKind::Line: return "line";
        case PointKind::Curve: return "curve";
        case PointKind::OffCurve: break;
    }
    return nullptr;
}

// Calls itself for the base glyph of a component. A glyph 600 wide with one component shifted by
// 10,0, whose base is 500 wide and empty, gives w600t1,0,0,1,10,0hw500. The id is made from this
// text, so changing the spelling or order here changes ids.
std::string HintText(const Glyph& glyph, const Font& font, int depth) {
    std::string s = "w" + NumberText(glyph.advance);
    for (const Contour& c : glyph.contours) {
        // A contour of one point or none draws nothing, so it stays out of the id; GlifText still
        // writes it.
        if (c.points.size() < 2) continue;
        for (const Point& p : c.points) {
            const char* kind = KindName(p.kind);
            s += kind ? kind : " ";
            s += NumberText(p.x) + "," + NumberText(p.y);
        }
    }
    for (const Component& c : glyph.components) {
        if (c.dx != 0 || c.dy != 0) s += "t1,0,0,1," + NumberText(c.dx) + "," + NumberText(c.dy);
        s += "h";
        // A component's own id: its glyph found by name (composites of composites are not
        // written by the filter, so the depth stays small).
        auto it = font.byName.find(c.base);
        // The depth limit ends the recursion when components refer to each other in a circle. A
        // base that is not in the font adds nothing after its h.
        if (depth < 8 && it != font.byName.end()) {
            std::string inner = HintText(font.glyphs[it->second], font, depth + 1);
            s += inner.size() < 128 ? inner : Sha512Hex(inner);
        }
    }
    return s;
}

void Attr(std::string& out, const char* name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, value);
    out += '"';
}

}  // namespace

std::string HintId(const Glyph& glyph, const Font& font) {
    std::string s = HintText(glyph, font, 0);
    // A text of 127 characters is the id itself; one of 128 is hashed to 128 hexadecimal digits,
    // so an id never gets longer than that.
    return s.size() < 128 ? s : Sha512Hex(s);
}

std::string GlifText(const Glyph& glyph, const Font& font) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph";
    Attr(out, "name", glyph.name);
    out += " format=\"2\">\n";
    out += "  <advance width=\"" + NumberText(glyph.advance) + "\"/>\n";
    for (std::uint32_t u : glyph.unicodes) {
        char hex[16];
        // At least four digits: 65 becomes 0041, while 0x1F600 keeps its five.
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(u));
        out += "  <unicode hex=\"" + std::string(hex) + "\"/>\n";
    }
    if (!glyph.contours.empty() || !glyph.components.empty()) {
        out += "  <outline>\n";
        for (const Component& c : glyph.components) {
            out += "    <component";
            Attr(out, "base", c.base);
            if (c.dx != 0) out += " xOffset=\"" + NumberText(c.dx) + "\"";
            if (c.dy != 0) out += " yOffset=\"" + NumberText(c.dy) + "\"";
            out += "/>\n";
        }
        for (const Contour& c : glyph.contours) {
            out += "    <contour>\n";
            for (const Point& p : c.points) {
                out += "      <point x=\"" + NumberText(p.x) + "\" y=\"" + NumberText(p.y) + "\"";
                if (const char* kind = KindName(p.kind)) {
                    out += " type=\"";
                    out += kind;
                    out += '"';
                    if (p.smooth) out += " smooth=\"yes\"";
                }
                if (!p.name.empty()) Attr(out, "name", p.name);
                out += "/>\n";
            }
            out += "    </contour>\n";
        }
        out += "  </outline>\n";
    }
    if (!glyph.hintSets.empty()) {
        // The lib is a property list dict inside the glyph element.
        PlistWriter lib;
        lib.beginDict();
        lib.key("public.postscript.hints");
        lib.beginDict();
        lib.key("formatVersion");
        lib.string("1");
        lib.key("id");
        lib.string(HintId(glyph, font));
        lib.key("hintSetList");
        lib.beginArray();
        for (const HintSet& s : glyph.hintSets) {
            lib.beginDict();
            lib.key("pointTag");
            lib.string(s.pointTag);
            lib.key("stems");
            lib.beginArray();
            for (const std::string& stem : s.stems) lib.string(stem);
            lib.endArray();
            lib.endDict();
        }
        lib.endArray();
        lib.endDict();
        lib.endDict();
        std::string text = lib.finish();
        // Keep only the dict: from the first <dict> to the last </dict>.
        const std::size_t from = text.find("<dict>");
        const std::size_t to = text.rfind("</dict>");
        out += "  <lib>\n  ";
        // The 7 takes in the closing tag itself. Text inside the hints cannot be mistaken for
        // either tag, because the writer escapes < in it.
        out.append(text, from, to + 7 - from);
        out += "\n  </lib>\n";
    }
    out += "</glyph>\n";
    return out;
}

}  // namespace wxr::ufo
