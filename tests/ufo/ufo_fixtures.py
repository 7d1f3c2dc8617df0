#!/usr/bin/python3
"""The UFO writer on a fixture font made with wxr-t1asm (tests/ufo/UfoFixture.t1asm), for what
the real fonts lack: a composite by reference and pasted, hint replacement in the glyph and
inside a kept subroutine, flex, names whose files would collide, a Notice of Latin-1 bytes;
and the output directory rules (a non-UFO directory refused, an old UFO replaced whole, a
failed write leaving nothing). Outlines are held against FreeType, as in ufo_check.py.

usage: ufo_fixtures.py BUILD_DIR"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import freetype  # noqa: E402
from fontTools.ufoLib import UFOReader  # noqa: E402
from ufo_check import ft_contours, ufo_contours  # noqa: E402

BUILD = sys.argv[1]
HERE = os.path.dirname(os.path.abspath(__file__))
failures = []
counts = {}


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


class Obj:
    pass


def build_font(work):
    source = open(os.path.join(HERE, "UfoFixture.t1asm"), "rb").read()
    source = source.replace(b"(NOTICE)", b"(\xa9 2026 the WXR project.\x01 Free to use.)")
    src = os.path.join(work, "UfoFixture.t1asm")
    open(src, "wb").write(source)
    font = os.path.join(work, "UfoFixture.pfb")
    r = run([os.path.join(BUILD, "wxr-t1asm"), "--pfb", "-o", font, src])
    assert r.returncode == 0, r.stderr
    # An AFM beside it: its pairs reach kerning.plist by glyph name. a.sc and A.sc have no
    # code (C -1): the AFM puts them in its first free slots, 1 and 2, where the font has no
    # glyph; nothere is a glyph the font lacks.
    open(os.path.join(work, "UfoFixture.afm"), "w").write(
        "StartFontMetrics 2.0\nFontName WxrFixture-Bold\nEncodingScheme FontSpecific\n"
        "StartCharMetrics 6\nC 65 ; WX 660 ; N A ;\nC 84 ; WX 640 ; N T ;\nC 111 ; WX 560 ; N o ;\n"
        "C -1 ; WX 480 ; N a.sc ;\nC -1 ; WX 520 ; N A.sc ;\nC -1 ; WX 500 ; N nothere ;\n"
        "EndCharMetrics\nStartKernData\nStartKernPairs 6\nKPX A T -80\nKPX T o -45\nKPX T A -70\n"
        "KPX T a.sc -30\nKPX a.sc A.sc -10\nKPX T nothere -5\n"
        "EndKernPairs\nEndKernData\nEndFontMetrics\n")
    return font


def import_font(font, work, name, *options):
    zez = os.path.join(work, name + ".zez")
    cmd = [os.path.join(BUILD, "wxr-host"), "import", font, "-o", zez]
    for o in options:
        cmd += ["--option", o]
    env = dict(os.environ, WXR_HEADLESS="1", WXR_RUNTIME_DIR=os.path.join(work, "run"), TMPDIR=work)
    os.makedirs(env["WXR_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    r = run(cmd, env=env)
    assert r.returncode == 0, r.stdout + r.stderr
    return zez


def write_ufo(zez, ufo):
    return run([os.path.join(BUILD, "wxr-dump"), "--ufo", ufo, zez])


def glyph(glyph_set, name):
    g = Obj()
    glyph_set.readGlyph(name, g)
    return g


def tagged_points(glyph_set, name):
    named = {}

    class Pen:
        def beginPath(self, **kw): pass
        def endPath(self): pass
        def addComponent(self, *a, **kw): pass
        def addPoint(self, pt, segmentType=None, smooth=False, name=None, **kw):
            if name:
                named[name] = (pt, segmentType)
    glyph_set.readGlyph(name, Obj(), Pen())
    return named


def hint_sets(g):
    return [(s["pointTag"], s["stems"]) for s in getattr(g, "lib", {}).get("public.postscript.hints", {}).get("hintSetList", [])]


def same_tree(a, b):
    """Whether two directories hold the same files with the same bytes."""
    def files(root):
        out = {}
        for d, _, names in os.walk(root):
            for n in names:
                path = os.path.join(d, n)
                out[os.path.relpath(path, root)] = open(path, "rb").read()
        return out
    return files(a) == files(b)


def outlines_equal_freetype(ufo, font, label):
    reader = UFOReader(ufo, validate=True)
    gs = reader.getGlyphSet(validateRead=True)
    face = freetype.Face(font)
    for name in gs.keys():
        ours = ufo_contours(gs, name)
        theirs, advance = ft_contours(face, face.get_name_index(name.encode()))
        check(ours == theirs, f"{label} {name}: outline {ours} FreeType {theirs}")
        check(glyph(gs, name).width == advance, f"{label} {name}: advance")
    return reader, gs


def main():
    with tempfile.TemporaryDirectory(prefix="wxr-ufo-fixture-") as work:
        font = build_font(work)

        # Composites by reference, subroutines kept.
        zez = import_font(font, work, "ref", "PasteComposites=no", "MaxGlyphs=640")
        ufo = os.path.join(work, "ref.ufo")
        r = write_ufo(zez, ufo)
        check(r.returncode == 0, "wxr-dump --ufo failed: " + r.stderr)
        reader, gs = outlines_equal_freetype(ufo, font, "by reference")
        contents = reader.getGlyphSet().contents
        # The file-name convention: upper-case letters marked, reserved names and a leading
        # dot escaped, so that no two names share a file on a case-blind system.
        want_files = {"A": "A_.glif", "a": "a.glif", "A.sc": "A_.sc.glif", "a.sc": "a.sc.glif",
                      "con": "_con.glif", "Aacute": "A_acute.glif"}
        for name, file in want_files.items():
            check(contents.get(name) == file, f"file of {name}: {contents.get(name)}, want {file}")
        check(len({f.lower() for f in contents.values()}) == len(contents), "two glyph files differ only in case")
        # Aacute: A and acute as components, the accent at (sbx + adx - asb, ady) = (164, 200).
        comps = []

        class CompPen:
            def beginPath(self, **kw): pass
            def endPath(self): pass
            def addPoint(self, *a, **kw): check(False, "Aacute by reference has its own points")
            def addComponent(self, base, transform, **kw): comps.append((base, tuple(transform)))
        gs.readGlyph("Aacute", Obj(), CompPen())
        check(comps == [("A", (1, 0, 0, 1, 0, 0)), ("acute", (1, 0, 0, 1, 164, 200))], f"Aacute components {comps}")
        a = glyph(gs, "Aacute")
        check(getattr(a, "unicodes", []) == [0xC1], f"Aacute unicodes {getattr(a, 'unicodes', None)}")
        # Flex: the top of T is two curves, not seven moves.
        t = gs["T"]
        from fontTools.pens.recordingPen import RecordingPen
        pen = RecordingPen()
        t.draw(pen)
        check([op for op, _ in pen.value].count("curveTo") == 2, f"T: {pen.value}")
        # Hint replacement in the glyph (o): the second set starts at the inner contour's start
        # point (280, 50) with the stems of subroutine 5.
        o = glyph(gs, "o")
        sets = hint_sets(o)
        tags = tagged_points(gs, "o")
        check(len(sets) == 2, f"o: hint sets {sets}")
        if len(sets) == 2:
            check(sets[0][1] == ["hstem -15 65", "hstem 450 65", "vstem 40 80"], f"o: first set {sets[0]}")
            check(sets[1][1] == ["hstem -15 65", "hstem 450 65", "vstem 440 80"], f"o: second set {sets[1]}")
            check(tags.get(sets[1][0], (None,))[0] == (280, 50), f"o: second set at {tags.get(sets[1][0])}")
            check(tags.get(sets[0][0], (None,))[0] == (280, -15), f"o: first set at {tags.get(sets[0][0])}")
        # Inside a kept subroutine the exchange file keeps one set for the glyph (ring): every
        # stem, on its first point.
        ring = hint_sets(glyph(gs, "ring"))
        check(len(ring) == 1 and ring[0][1] == ["hstem -15 65", "hstem 450 65", "vstem 40 80", "vstem 440 80"],
              f"ring (kept): {ring}")
        # The Notice: Latin-1 bytes as their characters, the control character left out.
        info = Obj()
        reader.readInfo(info)
        check(info.copyright == "\u00a9 2026 the WXR project. Free to use.", f"copyright {info.copyright!r}")
        check(info.familyName == "WXR Fixture" and info.styleName == "Bold", f"names {info.familyName} {info.styleName}")
        check(info.unitsPerEm == 1000 and info.postscriptBlueValues == [-15, 0, 500, 515, 700, 715], "fontinfo values")
        check(info.postscriptStemSnapH == [50, 65] and info.postscriptStemSnapV == [80], "snap widths with StdHW first")
        # Kerning: pairs of uncoded characters name their own glyphs; one with a glyph the
        # font lacks is not there.
        check(reader.readKerning() == {("A", "T"): -80, ("T", "o"): -45, ("T", "A"): -70, ("T", "a.sc"): -30,
                                       ("a.sc", "A.sc"): -10}, f"kerning {reader.readKerning()}")
        check(reader.readLib()["public.glyphOrder"][:4] == ["space", "A", "V", "T"], "glyph order: the CharStrings order")

        # Subroutines and composites pasted: the ring's two sets come through.
        zez2 = import_font(font, work, "pasted", "PasteSubrs=yes", "PasteComposites=yes")
        ufo2 = os.path.join(work, "pasted.ufo")
        check(write_ufo(zez2, ufo2).returncode == 0, "pasted: wxr-dump --ufo failed")
        _, gs2 = outlines_equal_freetype(ufo2, font, "pasted")
        ring2 = hint_sets(glyph(gs2, "ring"))
        check(len(ring2) == 2 and ring2[1][1] == ["hstem -15 65", "hstem 450 65", "vstem 440 80"], f"ring (pasted): {ring2}")
        check(tagged_points(gs2, "ring").get(ring2[1][0] if len(ring2) == 2 else "", (None,))[0] == (280, 50),
              "ring (pasted): second set's point")

        # The output directory: an old UFO is replaced whole (its stray file goes with it).
        open(os.path.join(ufo, "stray.txt"), "w").write("old")
        check(write_ufo(zez, ufo).returncode == 0, "replacing a UFO failed")
        check(not os.path.exists(os.path.join(ufo, "stray.txt")), "the old UFO's file survived the replacement")
        UFOReader(ufo, validate=True).readMetaInfo()
        # A directory that is not a UFO is refused and left as it was; so is a plain file.
        other = os.path.join(work, "notes")
        os.mkdir(other)
        open(os.path.join(other, "keep.txt"), "w").write("mine")
        r = write_ufo(zez, other)
        check(r.returncode == 1 and "not a UFO" in r.stderr, f"a non-UFO directory: {r.returncode} {r.stderr}")
        check(os.listdir(other) == ["keep.txt"], "the non-UFO directory was changed")
        plain = os.path.join(work, "plain.ufo")
        open(plain, "w").write("x")
        r = write_ufo(zez, plain)
        check(r.returncode == 1 and open(plain).read() == "x", "a plain file was not refused")
        # An exchange file cut short: an error, and neither a UFO nor a temporary directory.
        cut = os.path.join(work, "cut.zez")
        open(cut, "wb").write(open(zez, "rb").read()[:3000])
        target = os.path.join(work, "cut.ufo")
        before = set(os.listdir(work))
        r = write_ufo(cut, target)
        check(r.returncode == 1 and "end record" in r.stderr, f"a cut file: {r.returncode} {r.stderr}")
        check(set(os.listdir(work)) == before, f"a failed write left {set(os.listdir(work)) - before}")
        # A cut file over an existing UFO leaves the old UFO whole.
        r = write_ufo(cut, ufo)
        check(r.returncode == 1 and os.path.exists(os.path.join(ufo, "glyphs", "A_.glif")), "old UFO damaged by a failed write")
        not_exchange = os.path.join(work, "text.zez")
        open(not_exchange, "w").write("hello")
        r = write_ufo(not_exchange, os.path.join(work, "text.ufo"))
        check(r.returncode == 1 and "not an exchange file" in r.stderr, f"not an exchange file: {r.stderr}")

        # Damaged exchange files (bytes changed, the end cut off; a fixed seed): wxr-dump ends
        # with 0 and a UFO fontTools reads whole, or with 1 and nothing written; never a crash,
        # a hang or a temporary directory left behind.
        import random
        random.seed(26)
        data = open(zez, "rb").read()
        damaged, target = os.path.join(work, "damaged.zez"), os.path.join(work, "damaged.ufo")
        for i in range(60):
            b = bytearray(data)
            for _ in range(random.randint(1, 20)):
                b[random.randrange(16, len(b))] = random.randrange(256)
            if i % 3 == 0:
                b = b[:random.randrange(16, len(b))]
            open(damaged, "wb").write(b)
            try:
                r = subprocess.run([os.path.join(BUILD, "wxr-dump"), "--ufo", target, damaged], capture_output=True,
                                   timeout=20)
            except subprocess.TimeoutExpired:
                check(False, f"damaged file {i}: wxr-dump did not end")
                continue
            check(r.returncode in (0, 1), f"damaged file {i}: exit status {r.returncode}")
            if r.returncode == 0:
                try:
                    dr = UFOReader(target, validate=True)
                    dg = dr.getGlyphSet(validateRead=True)
                    dr.readInfo(Obj())
                    dr.readKerning()
                    dr.readLib()
                    for n in dg.keys():
                        dg.readGlyph(n, Obj())
                except Exception as e:
                    check(False, f"damaged file {i}: the UFO does not read: {e}")
            else:
                check(not os.path.exists(target) or os.path.exists(os.path.join(target, "metainfo.plist")),
                      f"damaged file {i}: a half UFO")
            counts["damaged files"] = counts.get("damaged files", 0) + 1
            counts["damaged files written"] = counts.get("damaged files written", 0) + (r.returncode == 0)
            check(not [f for f in os.listdir(work) if f.startswith(".damaged.ufo.tmp")],
                  f"damaged file {i}: a temporary directory left")

        # wxr-host writes the same UFO itself: --ufo for an import, DIR/NAME.ufo per font of a
        # session (a name given twice gets -2), and refuses --ufo for pick.
        env = dict(os.environ, WXR_HEADLESS="1", WXR_RUNTIME_DIR=os.path.join(work, "run"), TMPDIR=work)
        host = os.path.join(BUILD, "wxr-host")
        hosted = os.path.join(work, "hosted.ufo")
        r = run([host, "import", font, "-q", "--option", "PasteComposites=no", "--option", "MaxGlyphs=640",
                 "--ufo", hosted], env=env)
        check(r.returncode == 0, f"wxr-host import --ufo: {r.returncode} {r.stderr}")
        check(same_tree(hosted, ufo), "wxr-host --ufo and wxr-dump --ufo wrote different UFOs")
        twin = os.path.join(work, "twin")
        os.mkdir(twin)
        twin_font = os.path.join(twin, "UfoFixture.pfb")
        open(twin_font, "wb").write(open(font, "rb").read())
        sessions = os.path.join(work, "sessions")
        r = run([host, "session", font, twin_font, "-q", "--ufo", sessions], env=env)
        check(r.returncode == 0 and sorted(os.listdir(sessions)) == ["UfoFixture-2.ufo", "UfoFixture.ufo"],
              f"session --ufo: {r.returncode} {os.listdir(sessions) if os.path.isdir(sessions) else None} {r.stderr}")
        for name in os.listdir(sessions) if os.path.isdir(sessions) else []:
            UFOReader(os.path.join(sessions, name), validate=True).getGlyphSet(validateRead=True)
        r = run([host, "pick", "--ufo", os.path.join(work, "picked.ufo")], env=env)
        check(r.returncode == 2 and "--ufo is for import and session" in r.stderr, f"pick --ufo: {r.returncode}")
        r = run([host, "import", font, "-q", "--ufo", other], env=env)
        check(r.returncode == 1 and "not a UFO" in r.stderr and os.listdir(other) == ["keep.txt"],
              f"wxr-host --ufo into a non-UFO directory: {r.returncode} {r.stderr}")

    for f in failures:
        print(f)
    print(f"UFO fixtures: {counts}, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
