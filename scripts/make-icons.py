#!/usr/bin/env python3
"""Draws the program's seal (the "Λ" over "λόγος" of src/ui/commun/images.cpp) as the installed icon.

Writes resources/icons/hicolor/scalable/apps/fr.pelvaro.Pelvaro.svg and the PNGs of every size.
The letters become outlines (from Gentium Plus Bold), so the icon does not depend on the fonts of
the machine that shows it. Needs python3-fonttools, librsvg2-bin and optipng; run it only when the
seal changes, the results are checked in.
"""
import pathlib
import subprocess

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

FONT = "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Bold.ttf"
ROOT = pathlib.Path(__file__).resolve().parent.parent / "resources" / "icons" / "hicolor"
NAME = "fr.pelvaro.Pelvaro"
SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
# Same colours as the seal: blue, the blue made lighter by 140 % (Qt's lighter()), gold.
BLUE, LIGHT_BLUE, GOLD = "#3040a0", "#4359e0", "#f0c850"

font = TTFont(FONT)
glyphs = font.getGlyphSet()
cmap = font.getBestCmap()
em = font["head"].unitsPerEm
ascent, descent = font["hhea"].ascent, -font["hhea"].descent


def text_path(text, box, pixel_size):
    """Outline of `text` centred in box (x, y, w, h) as Qt's AlignCenter places it."""
    x, y, w, h = box
    scale = pixel_size / em
    names = [cmap[ord(c)] for c in text]
    width = sum(glyphs[n].width for n in names) * scale
    baseline = y + (h - (ascent + descent) * scale) / 2 + ascent * scale
    pen = SVGPathPen(glyphs)
    pen_x = x + (w - width) / 2
    for n in names:
        glyphs[n].draw(TransformPen(pen, (scale, 0, 0, -scale, pen_x, baseline)))
        pen_x += glyphs[n].width * scale
    return pen.getCommands()


def seal(side, with_word):
    m = 2 * side / 256  # the seal's 2-pixel margin, at 256 px
    c = side - 2 * m
    radius = c / 8
    stroke = max(2 * side / 256, c / 40)
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{side}" height="{side}" viewBox="0 0 {side} {side}">',
        '<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">'
        f'<stop offset="0" stop-color="{LIGHT_BLUE}"/><stop offset="1" stop-color="{BLUE}"/></linearGradient></defs>',
        f'<rect x="{m:.2f}" y="{m:.2f}" width="{c:.2f}" height="{c:.2f}" rx="{radius:.2f}" fill="url(#g)" '
        f'stroke="{GOLD}" stroke-width="{stroke:.2f}"/>',
    ]
    if with_word:
        parts.append(f'<path fill="{GOLD}" d="{text_path("Λ", (m, m, c, c * 0.7), c * 0.5)}"/>')
        parts.append(f'<path fill="#ffffff" d="{text_path("λόγος", (m, m + c * 0.62, c, c * 0.3), min(c * 0.16, c / 4.5))}"/>')
    else:  # too small for the word: the letter alone, larger
        parts.append(f'<path fill="{GOLD}" d="{text_path("Λ", (m, m, c, c), c * 0.8)}"/>')
    parts.append("</svg>\n")
    return "\n".join(parts)


def main():
    svg = ROOT / "scalable" / "apps" / f"{NAME}.svg"
    svg.parent.mkdir(parents=True, exist_ok=True)
    svg.write_text(seal(256, True))
    small = ROOT / "small.svg"
    small.write_text(seal(256, False))
    for side in SIZES:
        png = ROOT / f"{side}x{side}" / "apps" / f"{NAME}.png"
        png.parent.mkdir(parents=True, exist_ok=True)
        source = small if side < 48 else svg
        subprocess.run(["rsvg-convert", "-w", str(side), "-h", str(side), "-o", str(png), str(source)], check=True)
        subprocess.run(["optipng", "-quiet", "-o7", "-strip", "all", str(png)], check=True)
    small.unlink()


if __name__ == "__main__":
    main()
