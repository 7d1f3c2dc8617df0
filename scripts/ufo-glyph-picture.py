#!/usr/bin/python3
"""Draws one glyph of a UFO as an SVG picture with fontTools pens: the outline filled, its
points (on-curve squares, off-curve circles), the stems of its hint sets as bands and the
points where hint sets start in red. For the README: convert the SVG to PNG with ImageMagick.

usage: ufo-glyph-picture.py UFO GLYPH OUT.svg
Then: convert OUT.svg OUT.png (ImageMagick hands SVG to rsvg-convert, Debian librsvg2-bin)."""

import sys

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.ufoLib import UFOReader


class Glyph:
    pass


def main():
    ufo, name, out = sys.argv[1:4]
    reader = UFOReader(ufo, validate=True)
    glyphs = reader.getGlyphSet(validateRead=True)
    g = Glyph()
    points = []

    class Points:
        def beginPath(self, **kw): pass
        def endPath(self): pass
        def addComponent(self, *a, **kw): pass
        def addPoint(self, pt, segmentType=None, smooth=False, name=None, **kw):
            points.append((pt, segmentType, name))
    glyphs.readGlyph(name, g, Points())
    pen = SVGPathPen(glyphs)
    glyphs[name].draw(pen)
    xs = [p[0][0] for p in points] + [0, g.width]
    ys = [p[0][1] for p in points] + [0]
    pad = 60
    x0, x1, y0, y1 = min(xs) - pad, max(xs) + pad, min(ys) - pad, max(ys) + pad
    w, h = x1 - x0, y1 - y0
    scale = 480 / h
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w * scale:.0f}" height="{h * scale:.0f}" '
             f'viewBox="{x0} {-y1} {w} {h}">',
             f'<rect x="{x0}" y="{-y1}" width="{w}" height="{h}" fill="white"/>']
    hints = getattr(g, "lib", {}).get("public.postscript.hints", {})
    stems = {s for hs in hints.get("hintSetList", []) for s in hs["stems"]}
    for s in sorted(stems):
        kind, pos, width = s.split()
        pos, width = float(pos), float(width)
        if kind == "hstem":
            parts.append(f'<rect x="{x0}" y="{-(pos + width)}" width="{w}" height="{width}" fill="#4a90d9" fill-opacity="0.18"/>')
        else:
            parts.append(f'<rect x="{pos}" y="{-y1}" width="{width}" height="{h}" fill="#e39b2d" fill-opacity="0.18"/>')
    parts.append(f'<line x1="{x0}" y1="0" x2="{x1}" y2="0" stroke="#999" stroke-width="2"/>')
    parts.append(f'<line x1="{g.width}" y1="{-y1}" x2="{g.width}" y2="{-y0}" stroke="#999" stroke-width="2"/>')
    parts.append(f'<g transform="scale(1,-1)"><path d="{pen.getCommands()}" fill="#222" fill-opacity="0.85"/></g>')
    for (x, y), kind, tag in sorted(points, key=lambda p: p[2] is not None):   # the red ones on top
        if kind is None:
            parts.append(f'<circle cx="{x}" cy="{-y}" r="5" fill="none" stroke="#2a7" stroke-width="2.5"/>')
        else:
            colour = "#d22" if tag else "#2a7"
            size = 14 if tag else 9
            parts.append(f'<rect x="{x - size / 2}" y="{-y - size / 2}" width="{size}" height="{size}" fill="{colour}"/>')
    parts.append("</svg>")
    open(out, "w").write("\n".join(parts) + "\n")


if __name__ == "__main__":
    main()
