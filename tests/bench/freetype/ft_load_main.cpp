// FreeType's side of the whole-job benchmark: opens each font given and loads the outline
// of every glyph, unhinted and unscaled, the way a program that only reads the font would.
// Prints the glyphs loaded; exits 1 when a font cannot be opened.
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

int main(int argc, char** argv) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return 1;
    long glyphs = 0;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        FT_Face face = nullptr;
        if (FT_New_Face(lib, argv[i], 0, &face) != 0) {
            std::fprintf(stderr, "ft-load: cannot open %s\n", argv[i]);
            status = 1;
            continue;
        }
        for (FT_Long g = 0; g < face->num_glyphs; ++g)
            if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) ++glyphs;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    std::printf("%ld\n", glyphs);
    return status;
}
