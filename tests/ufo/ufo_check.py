#!/usr/bin/python3
"""Checks the UFOs written for one family of installed Type 1 fonts against readers that are
not ours: fontTools reads every UFO with validation; every glyph drawn from the UFO (fontTools
pens, components decomposed) equals FreeType's unhinted, unscaled outline of the Type 1 font,
and so does its advance; kerning.plist equals the AFM's KPX pairs of the glyphs the exchange
file can name; every glyph's hint sets hold exactly the stems its charstring states, read
through t1utils' t1disasm, and each set starts at the point, with the stems, that the exchange
file's hint map gives (decoded here from wxr-dump --json, kept subroutines drawn in).

usage: ufo_check.py BUILD_DIR FAMILY [K/N]   (FAMILY: urw, lmodern, ams; K/N: the K-th of N
parts of the family's fonts, so that parts run side by side)
Exit 0 when every font passes, 1 with the first failures listed; 77 when the family is not
installed (CTest counts that as skipped unless WXR_REQUIRE_FONTS=1)."""

import concurrent.futures
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

import freetype
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ufoLib import UFOReader

FAMILIES = {
    "urw": ("/usr/share/fonts/type1/urw-base35/*.t1", None),
    "lmodern": ("/usr/share/texmf/fonts/type1/public/lm/*.pfb", "/usr/share/texmf/fonts/afm/public/lm"),
    "ams": ("/usr/share/texlive/texmf-dist/fonts/type1/public/amsfonts/**/*.pfb",
            "/usr/share/texlive/texmf-dist/fonts/afm/public/amsfonts"),
}


def afm_of(font, afm_root):
    beside = os.path.splitext(font)[0] + ".afm"
    if os.path.exists(beside):
        return beside
    if afm_root:
        hits = glob.glob(os.path.join(afm_root, "**", os.path.basename(os.path.splitext(font)[0]) + ".afm"),
                         recursive=True)
        if hits:
            return hits[0]
    return None


def exchange_hint_sets(build, zez):
    """Each glyph's hint sets as the exchange file holds them, read from wxr-dump --json: per
    set the point it starts at (font units; kept subroutines drawn in at their call markers)
    and its stems, in the UFO's spelling. A set starts at the first on-curve point drawn at or
    after the point its map entry names; of two sets from one point the later applies; a set
    with no point drawn after it applies to nothing."""
    doc = json.loads(subprocess.run([os.path.join(build, "wxr-dump"), "--json", zez], capture_output=True).stdout)
    subrs, glyphs, cur = {}, {}, None
    for r in doc["records"]:
        tag, v = r["tag"], r["value"]
        if tag in (1230, 1305):
            cur = {"points": [], "map": None, "hh": [], "vh": [], "top": 0, "left": 0, "off": 0, "dx": 0, "dy": 0}
        elif tag == 1231 and cur is not None and "name" in cur:
            glyphs[cur["name"]] = cur
        elif tag == 1306 and cur is not None and "number" in cur:
            subrs[cur["number"]] = cur
        elif cur is not None:
            key = {1232: "name", 1300: "number", 1201: "points", 1290: "map", 1205: "hh", 1206: "vh", 1210: "top",
                   1211: "left", 1212: "off", 1302: "dx", 1303: "dy"}.get(tag)
            if key:
                cur[key] = v
    out = {}
    for name, g in glyphs.items():
        hh = [(g["top"] - g["off"] - p - w, w) for p, w in g["hh"]]
        vh = [(p + g["left"], w) for p, w in g["vh"]]
        if not hh and not vh:
            continue
        sets = []
        if g["map"] is None:
            sets.append([0, set(hh), set(vh)])
        else:
            for a, b in g["map"]:
                if a == 0:
                    sets.append([0 if b == 0xF000 else b, set(), set()])
                elif a == 0x1000 and sets:
                    sets[-1][1].add(hh[b - 1])
                elif a == 0x1100 and sets:
                    sets[-1][2].add(vh[b - 1])
        # The on-curve points drawn, each with the number of the glyph's own point it comes from.
        drawn = []

        def walk(points, ox, oy, number, depth):
            pen = [ox, oy]
            for k, (x, y, t) in enumerate(points):
                n = number if number is not None else k + 1
                if t == 255:
                    continue
                if (t & 0xF3) == 80:
                    sub = subrs.get(x)
                    if sub and depth < 32:
                        walk(sub["points"], pen[0], pen[1], n, depth + 1)
                        pen = [pen[0] + sub["dx"], pen[1] + sub["dy"]]
                    continue
                px, py = ox + x, oy + y
                if (t & ~0x0C) in (0, 16, 67):
                    drawn.append((n, (px, g["top"] - py), (t & ~0x0C) == 16))
                pen = [px, py]
        walk(g["points"], 0, 0, None, 0)
        # A move with no line or curve after it in its contour draws nothing.
        kept = [d for i, d in enumerate(drawn) if not (d[2] and (i + 1 == len(drawn) or drawn[i + 1][2]))]
        starts = {}
        for point, h, v in sets:
            at = next((d[1] for d in kept if d[0] >= point), None)
            if at is not None:
                starts.pop(at, None)
                starts[at] = sorted(["hstem %d %d" % s for s in h]) + sorted(["vstem %d %d" % s for s in v])
        out[name] = starts
    return out


def write_ufo(build, font, afm, work):
    """The UFO of one import: wxr-host imports, wxr-dump --ufo writes it."""
    name = os.path.splitext(os.path.basename(font))[0]
    zez = os.path.join(work, name + ".zez")
    ufo = os.path.join(work, name + ".ufo")
    cmd = [os.path.join(build, "wxr-host"), "import", font, "-o", zez, "--option", "MaxGlyphs=32767"]
    if afm:
        cmd += ["--option", "AFMPath=" + os.path.dirname(afm)]
    env = dict(os.environ, WXR_HEADLESS="1", WXR_RUNTIME_DIR=os.path.join(work, "run"), TMPDIR=work)
    os.makedirs(env["WXR_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    r = subprocess.run(cmd, env=env, capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("import failed: " + r.stdout + r.stderr)
    r = subprocess.run([os.path.join(build, "wxr-dump"), "--ufo", ufo, zez], capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("wxr-dump --ufo failed: " + r.stderr)
    return ufo, zez


def normalise(contours):
    """FreeType closes every contour itself and drops a closing point that repeats the start;
    a repeated on-curve point and a contour of one point draw nothing."""
    out = []
    for c in contours:
        d = []
        for p in c:
            if not (d and p[2] and d[-1][2] and p[:2] == d[-1][:2]):
                d.append(p)
        if len(d) > 1 and d[-1][2] and d[-1][:2] == d[0][:2]:
            d.pop()
        if len(d) > 1:
            out.append(d)
    return out


def ufo_contours(glyph_set, name):
    pen = DecomposingRecordingPen(glyph_set)
    glyph_set[name].draw(pen)
    contours, cur = [], None
    for op, args in pen.value:
        if op == "moveTo":
            cur = [(args[0][0], args[0][1], True)]
            contours.append(cur)
        elif op == "lineTo":
            cur.append((args[0][0], args[0][1], True))
        elif op == "curveTo":
            cur += [(args[0][0], args[0][1], False), (args[1][0], args[1][1], False), (args[2][0], args[2][1], True)]
        elif op in ("closePath", "endPath"):
            cur = None
        else:
            raise RuntimeError("unexpected pen call " + op)
    return normalise([[(float(x), float(y), on) for x, y, on in c] for c in contours])


def ft_contours(face, index):
    face.load_glyph(index, freetype.FT_LOAD_NO_SCALE | freetype.FT_LOAD_NO_HINTING)
    o = face.glyph.outline
    contours, start = [], 0
    for end in o.contours:
        contours.append([(float(o.points[i][0]), float(o.points[i][1]), bool(o.tags[i] & 1))
                         for i in range(start, end + 1)])
        start = end + 1
    return normalise(contours), face.glyph.metrics.horiAdvance


def same_within_one_in_x(a, b):
    return len(a) == len(b) and all(
        len(c) == len(d) and all(p[2] == q[2] and p[1] == q[1] and abs(p[0] - q[0]) <= 1 for p, q in zip(c, d))
        for c, d in zip(a, b))


def read_afm_pairs(path):
    pairs = {}
    with open(path, "rb") as f:
        for line in f.read().decode("latin-1").splitlines():
            w = line.split()
            if len(w) >= 4 and w[0] == "KPX":
                pairs.setdefault((w[1], w[2]), float(w[3]))
    return pairs


# What a charstring states, run through its subroutines: its hint sets (the stems before the
# first replacement, then those of each replacement, and whether anything is drawn after the
# set begins) and whether it replaces hints; flex and seac glyphs are left out of the stem check.
class Stated:
    def __init__(self):
        self.replaces, self.usable, self.sbx, self.width = False, True, 0.0, None
        self.sets = [[set(), set(), False]]
        self.events = []   # ("move" or "draw", index of the set in force)

    def stems(self, k):
        """The stems of the sets that apply to a point drawn: a line or curve, or a move that
        starts a contour (one followed by another move is no point of the outline)."""
        for i, (kind, at) in enumerate(self.events):
            if kind == "draw" or (i + 1 < len(self.events) and self.events[i + 1][0] == "draw"):
                self.sets[at][2] = True
        out = set()
        for s in self.sets:
            if s[2]:
                out |= s[k]
        return out


DRAWING = {"rlineto", "hlineto", "vlineto", "rrcurveto", "vhcurveto", "hvcurveto"}
MOVES = {"rmoveto", "hmoveto", "vmoveto"}


def disassemble(font):
    text = subprocess.run(["t1disasm", font], capture_output=True).stdout.decode("latin-1")
    subrs, glyphs, cur, body = {}, {}, None, []
    in_chars = False
    for line in text.splitlines():
        s = line.strip()
        if "/CharStrings" in s and not in_chars:
            in_chars = True
            continue
        m = re.match(r"^dup (\d+) \{$", s) if not in_chars else re.match(r"^/(\S+) \{$", s)
        if cur is None and m:
            cur, body = m.group(1), []
            continue
        if cur is not None:
            if s.startswith("}"):
                (glyphs if in_chars else subrs)[cur if in_chars else int(cur)] = body
                cur = None
            else:
                body += s.split()
    return subrs, glyphs


def run_charstring(code, subrs, st, stack=None, depth=0):
    stack = [] if stack is None else stack
    ps = []
    replacing = False
    for tok in code:
        if re.match(r"^-?\d+(\.\d+)?$", tok):
            stack.append(float(tok))
            continue
        if tok == "div":
            b, a = stack.pop(), stack.pop()
            stack.append(a / b)
        elif tok == "callsubr":
            n = int(stack.pop())
            if replacing:
                st.replaces = True
                replacing = False
                st.sets.append([set(), set(), False])
            if n in subrs and depth < 20:
                if run_charstring(subrs[n], subrs, st, stack, depth + 1) == "end":
                    return "end"
        elif tok == "callothersubr":
            m, n = int(stack.pop()), int(stack.pop())
            args = [stack.pop() for _ in range(n)]
            if m in (0, 1, 2):
                st.usable = False
            if m == 3:
                replacing = True
            ps = args
        elif tok == "pop":
            stack.append(ps.pop(0) if ps else 0)
        elif tok == "return":
            return None
        elif tok in ("hsbw", "sbw"):
            st.sbx = stack[0]
            st.width = stack[1] if tok == "hsbw" else stack[2]
            stack.clear()
        elif tok in ("hstem", "vstem"):
            pos, width = round(stack[-2]), round(stack[-1])
            if tok == "hstem":
                st.sets[-1][0].add((pos, width))
            else:
                st.sets[-1][1].add((round(st.sbx + stack[-2]), width))
            stack.clear()
        elif tok in ("hstem3", "vstem3"):
            for k in range(3):
                pos, width = stack[2 * k], stack[2 * k + 1]
                if tok == "hstem3":
                    st.sets[-1][0].add((round(pos), round(width)))
                else:
                    st.sets[-1][1].add((round(st.sbx + pos), round(width)))
            stack.clear()
        elif tok == "seac":
            st.usable = False
            return "end"
        elif tok == "endchar":
            return "end"
        else:
            if tok in DRAWING or tok in MOVES:
                st.events.append(("draw" if tok in DRAWING else "move", len(st.sets) - 1))
            stack.clear()
    return None


def check_font(build, font, afm_root, work):
    problems, counts = [], {"glyphs": 0, "outlines": 0, "advances": 0, "kern": 0, "hinted": 0, "sets": 0}
    afm = afm_of(font, afm_root)
    ufo, zez = write_ufo(build, font, afm, work)
    expected_sets = exchange_hint_sets(build, zez)
    reader = UFOReader(ufo, validate=True)
    reader.readMetaInfo()

    class Info:
        pass

    info = Info()
    reader.readInfo(info)
    glyph_set = reader.getGlyphSet(validateRead=True)
    lib = reader.readLib()
    kerning = reader.readKerning()
    face = freetype.Face(font)
    subrs, charstrings = disassemble(font)
    names = list(glyph_set.keys())
    # t1disasm stops early in a few fonts; the stems are held against what it lists, and a
    # listing of less than half the glyphs fails the font.
    if len(charstrings) * 2 < len(names):
        problems.append(f"t1disasm lists {len(charstrings)} of {len(names)} glyphs")
    if lib.get("public.glyphOrder") is None or sorted(lib["public.glyphOrder"]) != sorted(names):
        problems.append("public.glyphOrder does not list the glyphs")
    for name in names:
        counts["glyphs"] += 1
        g = Info()
        glyph_set.readGlyph(name, g)
        g.lib = getattr(g, "lib", {})
        index = face.get_name_index(name.encode("latin-1"))
        if index == 0 and name != ".notdef":
            problems.append(f"{name}: FreeType does not know it")
            continue
        st = Stated()
        listed = name in charstrings
        if listed:
            run_charstring(charstrings[name], subrs, st)
        # A sidebearing that is a div quotient with a fraction (amsfonts: 10950 100 div hsbw)
        # reaches the exchange file rounded to whole units, halves to even, where FreeType
        # keeps the fraction: such a glyph may lie up to one unit off in x, nothing else.
        fractional = st.sbx != int(st.sbx)
        ours = ufo_contours(glyph_set, name)
        theirs, advance = ft_contours(face, index)
        if fractional and same_within_one_in_x(ours, theirs):
            counts["fractional_sidebearing"] = counts.get("fractional_sidebearing", 0) + 1
            counts["outlines"] += 1
        elif ours != theirs:
            problems.append(f"{name}: outline differs\n  ufo  {ours[:3]}\n  ft   {theirs[:3]}")
        else:
            counts["outlines"] += 1
        # A width that is a div quotient with a half (lmodern: 1333 2 div hsbw) is rounded to
        # even in the exchange file and up by FreeType: the charstring's own width decides.
        half = st.width is not None and st.width - int(st.width) == 0.5
        if g.width == advance:
            counts["advances"] += 1
        elif half and g.width == round(st.width) and advance == int(st.width + 0.5):
            counts["advances"] += 1
            counts["half_widths_to_even"] = counts.get("half_widths_to_even", 0) + 1
        else:
            problems.append(f"{name}: advance {g.width}, FreeType {advance}, charstring {st.width}")
        # Hints: the stems of every set together are the stems of the charstring's sets that
        # apply to something drawn.
        hints = g.lib.get("public.postscript.hints")
        if not listed:
            counts["not_disassembled"] = counts.get("not_disassembled", 0) + 1
            continue
        if not st.usable:
            counts["flex_or_seac"] = counts.get("flex_or_seac", 0) + 1
            continue
        got_h, got_v, tags = set(), set(), []
        for s in (hints or {}).get("hintSetList", []):
            tags.append(s["pointTag"])
            for stem in s["stems"]:
                kind, pos, width = stem.split()
                (got_h if kind == "hstem" else got_v).add((int(pos), int(width)))
        want_h, want_v = st.stems(0), st.stems(1)
        v_same = got_v == want_v or (fractional and len(got_v) == len(want_v) and all(
            w == x and abs(p - q) <= 1 for (p, w), (q, x) in zip(sorted(got_v), sorted(want_v))))
        if got_h != want_h or not v_same:
            problems.append(f"{name}: stems h {sorted(got_h)} v {sorted(got_v)}, charstring h {sorted(want_h)} v {sorted(want_v)}")
            continue
        if len(tags) > 1 and not st.replaces:
            problems.append(f"{name}: {len(tags)} hint sets without a replacement in its charstring")
            continue
        named = {}
        pen_points = []

        class Names:
            def beginPath(self, **kw): pass
            def endPath(self): pass
            def addPoint(self, pt, segmentType=None, smooth=False, name=None, **kw):
                if name:
                    named[name] = (segmentType, (pt[0], pt[1]))
            def addComponent(self, *a, **kw): pass
        glyph_set[name].drawPoints(Names())
        for t in tags:
            if t not in named or named[t][0] is None:
                problems.append(f"{name}: hint set {t} names no on-curve point")
        # Each set where the exchange file's map puts it, with its stems.
        got_sets = {named[s["pointTag"]][1]: sorted(s["stems"], key=lambda x: (x[0], ) + tuple(int(v) for v in x.split()[1:]))
                    for s in (hints or {}).get("hintSetList", []) if s["pointTag"] in named}
        want_sets = {at: sorted(st, key=lambda x: (x[0], ) + tuple(int(v) for v in x.split()[1:]))
                     for at, st in expected_sets.get(name, {}).items()}
        if got_sets != want_sets:
            problems.append(f"{name}: hint sets {got_sets}, exchange file {want_sets}")
        if tags:
            counts["hinted"] += 1
            counts["sets"] += len(tags)
    # Kerning: the AFM's pairs whose two glyphs the font has.
    if afm:
        want = read_afm_pairs(afm)
        got = dict(kerning)
        for pair, v in got.items():
            if pair not in want:
                problems.append(f"kern pair {pair} is not in the AFM")
            elif round(want[pair]) != v and abs(want[pair] - v) > 0.5:
                problems.append(f"kern pair {pair}: {v}, AFM {want[pair]}")
            else:
                counts["kern"] += 1
        counts["afm_pairs"] = len(want)
    return problems, counts


def main():
    build, family = sys.argv[1], sys.argv[2]
    pattern, afm_root = FAMILIES[family]
    fonts = sorted(glob.glob(pattern, recursive=True))
    if len(sys.argv) > 3:
        k, n = (int(x) for x in sys.argv[3].split("/"))
        fonts = fonts[k - 1::n]
    if not fonts:
        print(f"{family}: no fonts installed")
        return 1 if os.environ.get("WXR_REQUIRE_FONTS") == "1" else 77
    failures, total = [], {}
    with tempfile.TemporaryDirectory(prefix="wxr-ufo-") as work:
        def one(font):
            sub = tempfile.mkdtemp(dir=work)
            try:
                return font, check_font(build, font, afm_root, sub)
            except Exception as e:  # a font that cannot even be written is a failure
                return font, ([f"{type(e).__name__}: {e}"], {})
        with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
            for font, (problems, counts) in pool.map(one, fonts):
                for k, v in counts.items():
                    total[k] = total.get(k, 0) + v
                for p in problems:
                    failures.append(f"{os.path.basename(font)}: {p}")
    print(f"{family}: {len(fonts)} fonts, " + ", ".join(f"{k} {v}" for k, v in sorted(total.items())))
    for f in failures[:30]:
        print(f)
    if failures:
        print(f"{len(failures)} failures")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
