// FreeType's side of the benchmark: opens each font given, in this one process, and loads
// the outline of every glyph, unhinted and unscaled, the way a program that only reads the
// font would.
//
//   wxr_ft_load [--afm] [--list FILE] [FONT...]
//
//   --afm        attaches the AFM file that lies beside a font (FT_Attach_File), found as
//                the import finds its companions with no directory lists set: the font's
//                name with the extension .afm, in any case, a non-empty regular file
//   --list FILE  the fonts named one per line in FILE, in the place of the option
//
// One font per process is one call per font; a batch is one call with every font. Prints
// the glyphs loaded and, with --afm, how many AFM files were attached; exits 1 when a font
// cannot be opened or an AFM cannot be attached.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

// Plain C library calls only: the program's peak RSS is set beside the filter's, so it
// loads no C++ library.
namespace {

constexpr std::size_t kPathBytes = 4096;

// The names in one directory, listed once for all the fonts that lie in it.
struct Listing {
    char dir[kPathBytes] = {};
    char** names = nullptr;
    std::size_t count = 0;
};

void Forget(Listing& l) {
    for (std::size_t i = 0; i < l.count; ++i) std::free(l.names[i]);
    std::free(l.names);
    l.names = nullptr;
    l.count = 0;
    l.dir[0] = '\0';
}

void List(Listing& l, const char* dir) {
    Forget(l);
    std::snprintf(l.dir, sizeof l.dir, "%s", dir);
    DIR* d = ::opendir(dir);
    if (d == nullptr) return;
    std::size_t room = 0;
    while (dirent* e = ::readdir(d)) {
        if (l.count == room) {
            room = room == 0 ? 64 : room * 2;
            l.names = static_cast<char**>(std::realloc(l.names, room * sizeof(char*)));
            if (l.names == nullptr) std::abort();
        }
        l.names[l.count++] = ::strdup(e->d_name);
    }
    ::closedir(d);
}

bool NonEmptyFile(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// The AFM beside font, into out: the exact name with .AFM first, then a case-insensitive
// match in the font's directory. False when there is none.
bool AfmBeside(const char* font, Listing& listing, char (&out)[kPathBytes]) {
    const char* slash = std::strrchr(font, '/');
    const std::size_t start = slash == nullptr ? 0 : static_cast<std::size_t>(slash - font) + 1;
    const char* dot = std::strrchr(font + start, '.');
    const std::size_t stem = dot != nullptr && dot > font + start ? static_cast<std::size_t>(dot - font)
                                                                  : std::strlen(font);
    if (stem + 5 > kPathBytes) return false;
    std::snprintf(out, kPathBytes, "%.*s.AFM", static_cast<int>(stem), font);
    if (NonEmptyFile(out)) return true;
    char dir[kPathBytes];
    if (slash == nullptr) std::snprintf(dir, sizeof dir, ".");
    else std::snprintf(dir, sizeof dir, "%.*s", static_cast<int>(start - 1), font);
    if (std::strcmp(dir, listing.dir) != 0 || listing.names == nullptr) List(listing, dir);
    const char* name = out + start;  // the name with .AFM, compared in any case
    for (std::size_t i = 0; i < listing.count; ++i)
        if (::strcasecmp(listing.names[i], name) == 0) {
            std::snprintf(out + start, kPathBytes - start, "%s", listing.names[i]);
            return NonEmptyFile(out);
        }
    return false;
}

struct Totals {
    long glyphs = 0;
    long attached = 0;
    int status = 0;
};

void LoadFont(FT_Library lib, const char* font, bool afm, Listing& listing, Totals& t) {
    FT_Face face = nullptr;
    if (FT_New_Face(lib, font, 0, &face) != 0) {
        std::fprintf(stderr, "ft-load: cannot open %s\n", font);
        t.status = 1;
        return;
    }
    char metrics[kPathBytes];
    if (afm && AfmBeside(font, listing, metrics)) {
        if (FT_Attach_File(face, metrics) == 0) {
            ++t.attached;
        } else {
            std::fprintf(stderr, "ft-load: cannot attach %s\n", metrics);
            t.status = 1;
        }
    }
    for (FT_Long g = 0; g < face->num_glyphs; ++g)
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) ++t.glyphs;
    FT_Done_Face(face);
}

}  // namespace

int main(int argc, char** argv) {
    bool afm = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--afm") == 0) afm = true;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return 1;
    Totals t;
    Listing listing;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--afm") == 0) continue;
        if (std::strcmp(argv[i], "--list") != 0 || i + 1 >= argc) {
            LoadFont(lib, argv[i], afm, listing, t);
            continue;
        }
        FILE* in = std::fopen(argv[++i], "r");
        if (in == nullptr) {
            std::fprintf(stderr, "ft-load: cannot read %s\n", argv[i]);
            return 2;
        }
        char* line = nullptr;
        std::size_t room = 0;
        for (ssize_t n; (n = ::getline(&line, &room, in)) > 0;) {
            if (line[n - 1] == '\n') line[--n] = '\0';
            if (n > 0) LoadFont(lib, line, afm, listing, t);
        }
        std::free(line);
        std::fclose(in);
    }
    Forget(listing);
    FT_Done_FreeType(lib);
    if (afm) std::printf("%ld glyphs, %ld AFM attached\n", t.glyphs, t.attached);
    else std::printf("%ld\n", t.glyphs);
    return t.status;
}
