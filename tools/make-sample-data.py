#!/usr/bin/python3
"""Makes the small sample content under data/ that the game starts on.

The fonts the game application and its shell screens use (DejaVu through
the font maker), a cursor picture with its animations in the resource
script, the players list's font there too, and the settings file copied
beside the executable. Run from anywhere; the output is the same byte for
byte every time.
"""

import os
import subprocess
import sys

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The output folder: data/ unless make-data.sh names another.
DATA = os.environ.get("QB_DATA_DIR") or os.path.join(ROOT, "data")

# Every font carries the printable characters of the game's code page,
# Windows-1252 (the maker skips the codes it leaves unassigned), so that a
# name typed with "ë" or "€" shows as typed.
FONT_CHARACTERS = "32-126,0x80-0xFF"

# File name (without ".fnt"), pixel size, and the tracking and line spacing
# the program draws each font with, which the files make up for. The game
# application sets tracking -8 on the fonts it preloads, and line spacing 0.5
# on "Score"; the comic screen draws "comics" at line spacing 0.7; the
# console draws its lines in "System". "default" is made for a spacing of
# 0.85 although the credits draw it at 1: its letters get clear rows below,
# so that the two lines of the credits' closing notice stand apart.
FONTS = [
    ("default", 20, -8, 0.85), ("options", 22, -8, 1), ("minion_pro_20", 20, -8, 1), ("comics", 18, -8, 0.7),
    ("Score", 24, -8, 0.5), ("default14", 14, -8, 1), ("defaultcontourless", 20, -8, 1),
    ("Vuvodod_45_player_name", 45, -8, 1), ("numbers", 24, 0, 1), ("main", 28, 0, 1),
    ("Vuvodod_bold_40", 40, 0, 1), ("System", 16, 0, 1),
]

# Cursor animations: name and the frame's left edge in the cursor picture.
CURSORS = [("CursorDefault", 0), ("CursorActive", 32), ("CursorGlass", 64)]

RESOURCE_SCRIPT = """; The sample game's resources: the cursor animations.
Texture cursors { filename = "data\\Resource\\cursors.png" }
""" + "".join(
    'Animation %s { texture = cursors rect = %d, 0, 32, 32 frames = 1 fps = 1 }\n' % (name, x)
    for name, x in CURSORS) + """; The players list's font, with the tracking its letters are made for, and
; the main font, whose line gives a list's rows their height.
Font IngameMenu { filename = "data\\Font\\default.fnt" tracking = -8 }
Font Main { filename = "data\\Font\\main.fnt" }
; The pictures the content tools draw, each as a texture and its sprites.
Include "data\\Resource\\pictures.res"
"""

APP_INI = "[SYSTEM]\r\nWindowed=1\r\nSysCursor=0\r\n"


def write(relative, text, newline="\n"):
    path = os.path.join(DATA, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline=newline) as out:
        out.write(text)


def draw_cursors():
    # An arrow, a pointing hand's dot and a magnifying glass, white on clear.
    image = Image.new("RGBA", (96, 32), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.polygon([(2, 2), (2, 24), (8, 18), (14, 28), (17, 26), (11, 17), (19, 17)],
                 fill=(255, 255, 255, 255), outline=(0, 0, 0, 255))
    draw.ellipse([38, 2, 52, 16], fill=(255, 220, 120, 255), outline=(0, 0, 0, 255))
    draw.ellipse([66, 2, 84, 20], outline=(255, 255, 255, 255), width=3)
    draw.line([(82, 18), (92, 28)], fill=(255, 255, 255, 255), width=4)
    path = os.path.join(DATA, "Resource", "cursors.png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, optimize=False)


def main():
    font_maker = os.path.join(ROOT, "tools", "make-font.py")
    os.makedirs(os.path.join(DATA, "Font"), exist_ok=True)
    for name, size, tracking, spacing in FONTS:
        subprocess.check_call([sys.executable, font_maker, "--size", str(size), "--chars", FONT_CHARACTERS,
                               "--tracking", str(tracking), "--line-spacing", str(spacing),
                               "--out", os.path.join(DATA, "Font", name)])
    draw_cursors()
    write(os.path.join("Resource", "main.res"), RESOURCE_SCRIPT)
    write("app.ini", APP_INI, newline="")


if __name__ == "__main__":
    main()
