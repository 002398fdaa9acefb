#!/usr/bin/python3
"""Writes data/LICENSES.md from the sources the content makers used.

Usage: make-licenses.py SOURCES
SOURCES holds lines "package|path|licence|what it became", as written by the
makers' --sources option; repeated sources are listed once with everything
they became. The DejaVu licence is copied beside the fonts made from it.
"""

import os
import shutil
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The output folder: data/ unless make-data.sh names another.
DATA = os.environ.get("QB_DATA_DIR") or os.path.join(ROOT, "data")
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
DEJAVU_COPYRIGHT = "/usr/share/doc/fonts-dejavu-core/copyright"
DEJAVU_LICENCE = "Bitstream Vera Fonts licence with DejaVu changes in the public domain"

HEADER = """# Sources and licences of the game's content

Everything under `data/` is made by the tools in `tools/` (`tools/make-data.sh`
runs them all). Most of it is drawn, written or synthesised by those tools and
belongs to this project. The files below were made from freely licensed
material that Debian packages; each row names the source file, its package,
its licence and what it became.

| package | source file | licence | became |
|---|---|---|---|
"""

FOOTER = """
## Licences and attribution

- Tango icons (`tango-icon-theme`): released into the public domain by the
  Tango Desktop Project; see `/usr/share/doc/tango-icon-theme/copyright`.
- gnome-backgrounds pictures: Copyright 2011-2022 Jakub Steiner, licensed under
  Creative Commons Attribution-ShareAlike 3.0
  (https://creativecommons.org/licenses/by-sa/3.0/). Our pictures made from
  them (cropped, scaled and drawn over) are shared under the same licence.
  See `/usr/share/doc/gnome-backgrounds/AUTHORS` and `copyright`.
- sound-theme-freedesktop sounds "complete" and "bell": Copyright Dr. Richard
  Boulanger et al, licensed under Creative Commons Attribution 3.0
  (https://creativecommons.org/licenses/by/3.0/); converted to mono WAV.
  See `/usr/share/doc/sound-theme-freedesktop/copyright`.
- DejaVu fonts (`fonts-dejavu-core`): Bitstream Vera Fonts licence, DejaVu
  changes in the public domain; the full text is in `data/Font/DejaVu-LICENSE.txt`.
"""


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make-licenses.py SOURCES\n")
        return 2
    rows = {}
    with open(argv[1]) as listing:
        lines = [line.rstrip("\n") for line in listing if line.strip()]
    lines.append("fonts-dejavu-core|%s|%s|the bitmap fonts data/Font/*.fnt, *.png" % (DEJAVU, DEJAVU_LICENCE))
    for line in lines:
        package, path, licence, use = line.split("|")
        entry = rows.setdefault((package, path), (licence, []))
        if use not in entry[1]:
            entry[1].append(use)
    table = "".join("| %s | `%s` | %s | %s |\n" % (package, path, licence, ", ".join("`%s`" % u for u in sorted(uses)))
                    for (package, path), (licence, uses) in sorted(rows.items()))
    with open(os.path.join(DATA, "LICENSES.md"), "w") as out:
        out.write(HEADER + table + FOOTER)
    shutil.copyfile(DEJAVU_COPYRIGHT, os.path.join(DATA, "Font", "DejaVu-LICENSE.txt"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
