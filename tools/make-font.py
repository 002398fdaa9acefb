#!/usr/bin/python3
"""Makes a bitmap font for the engine from a TrueType font.

Renders the chosen characters at one pixel size into a PNG atlas (white
letters, coverage in the alpha channel, so a font colour tints them) and
writes the matching "[KITEFONT]" file beside it:

    [KITEFONT]
    Bitmap = <atlas name>
    Char = "A",x,y,width,height,before,after      (printable ASCII)
    Char = E9,x,y,width,height,before,after       (any other code, in hex)

Characters are given as Windows-1252 codes, the code page the game's text is
in: "32-126,0xC0-0xFF,0x80" takes ASCII, the Latin-1 letters and the euro
sign. Codes that Windows-1252 leaves undefined are skipped.

Every letter is one line high (ascent + descent, grown to hold accents that
reach above the ascent), so letters drawn at the same pen position line up
on their baseline; "before" and "after" make the pen advance by the font's
own advance width.

A program may draw a font with its own tracking (pixels added after every
letter) or line spacing (a factor on the letter height per line). Give those
values and the file makes up for them: "after" takes back the tracking, so
the pen still advances by the font's advance, and the letters are made taller
(clear rows below the ink), so lines drawn at that spacing stand one line
apart.

Example:
    tools/make-font.py --size 14 --chars 32-126 --out tests/engine/data/sans14
writes tests/engine/data/sans14.png and tests/engine/data/sans14.fnt.
"""

import argparse
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
ATLAS_WIDTH = 256
PADDING = 1  # transparent pixels between letters, so filtering never bleeds


def parse_codes(spec):
    """'32-126,0xE9' -> sorted unique codes 0..255."""
    codes = set()
    for part in spec.split(","):
        part = part.strip()
        if not part:
            continue
        first, _, last = part.partition("-")
        lo = int(first, 0)
        hi = int(last, 0) if last else lo
        if not (0 < lo <= hi <= 255):
            raise ValueError("character range out of 1..255: " + part)
        codes.update(range(lo, hi + 1))
    return sorted(codes)


def character_of(code):
    try:
        return bytes([code]).decode("cp1252")
    except UnicodeDecodeError:
        return None


def measure(font, char):
    """Ink box (left, top, right, bottom) relative to the pen at the ascent
    line, and the advance width."""
    advance = round(font.getlength(char))
    left, top, right, bottom = font.getbbox(char)
    if right <= left:  # no ink: a blank of the advance width
        return (0, 0, advance, 0), advance
    return (left, top, right, bottom), advance


def place(glyphs, line_height):
    """Assigns atlas positions row by row; returns the atlas height."""
    x = y = PADDING
    for glyph in glyphs:
        width = glyph["right"] - glyph["left"]
        if x + width + PADDING > ATLAS_WIDTH:
            x = PADDING
            y += line_height + PADDING
        glyph["x"], glyph["y"] = x, y
        x += width + PADDING
    return y + line_height + PADDING


def char_field(code):
    char = chr(code)
    if 33 <= code <= 126 and char != '"':
        return '"%s"' % char
    return "%X" % code


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--font", default=DEFAULT_FONT, help="TrueType file")
    parser.add_argument("--size", type=int, required=True, help="pixel size")
    parser.add_argument("--chars", default="32-126", help="Windows-1252 codes, e.g. 32-126,0xE9")
    parser.add_argument("--out", required=True, help="output path without extension")
    parser.add_argument("--tracking", type=int, default=0,
                        help="pixels the program adds after every letter, made up for in 'after'")
    parser.add_argument("--line-spacing", type=float, default=1.0,
                        help="line-height factor the program draws with, made up for in the letter height")
    args = parser.parse_args()
    if not 0 < args.line_spacing <= 1:
        parser.error("--line-spacing must be above 0 and at most 1")

    font = ImageFont.truetype(args.font, args.size)
    ascent, descent = font.getmetrics()

    glyphs = []
    for code in parse_codes(args.chars):
        char = character_of(code)
        if char is None:
            continue
        (left, top, right, bottom), advance = measure(font, char)
        glyphs.append({"code": code, "char": char, "left": left, "top": top, "right": right,
                       "bottom": bottom, "advance": advance})
    # Ink above the ascent line (capital accents) moves every letter down alike.
    raise_by = max([0] + [-g["top"] for g in glyphs])
    ink_height = max([ascent + descent] + [g["bottom"] for g in glyphs]) + raise_by
    # A line feed moves down by the letter height times the spacing.
    line_height = math.ceil(ink_height / args.line_spacing)

    height = place(glyphs, line_height)
    atlas = Image.new("L", (ATLAS_WIDTH, height), 0)
    draw = ImageDraw.Draw(atlas)
    for glyph in glyphs:
        if glyph["right"] > glyph["left"]:
            # The pen goes where the ink's left edge lands on the glyph's cell.
            draw.text((glyph["x"] - glyph["left"], glyph["y"] + raise_by), glyph["char"], font=font,
                      fill=255, anchor="la")
    # White letters with their coverage as alpha; grey + alpha keeps the file small.
    image = Image.merge("LA", [Image.new("L", atlas.size, 255), atlas])

    png_path = args.out + ".png"
    image.save(png_path, optimize=True)

    lines = ["[KITEFONT]", "Bitmap = " + os.path.basename(png_path)]
    for glyph in glyphs:
        width = glyph["right"] - glyph["left"]
        before = glyph["left"]
        after = glyph["advance"] - glyph["right"] - args.tracking
        lines.append("Char = %s,%d,%d,%d,%d,%d,%d" % (
            char_field(glyph["code"]), glyph["x"], glyph["y"], width, line_height, before, after))
    with open(args.out + ".fnt", "w", newline="\r\n") as fnt:
        fnt.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
