#!/usr/bin/python3
"""Checks that regenerating the content reproduces data/ as it stands.

Runs tools/make-data.sh into a temporary folder (data/ is not touched) and
compares the made files of the two trees, everything outside the hand-written
folders that tools/hand-written.txt names: pictures (PNG, JPEG) must be
pixel-equal once decoded, every other file, the fonts' pictures among them,
byte-equal; no made file may be missing or extra. Each difference is printed; the exit status is 0 when there
is none, 1 when there is any, and 77 (skipped) when the packages the content
is made from are not installed, since building and testing do not need them.
"""

import difflib
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKIPPED = 77

PICTURES = (".png", ".jpg", ".jpeg")
# Pictures whose bytes are compared: the fonts' glyph sheets, made together
# with their .fnt files.
BYTE_EQUAL_PICTURES = ("Font/",)
TEXTS = (".lua", ".txt", ".xml", ".ini", ".res", ".md", ".fnt")
# Lines of a text difference shown before the rest is left out.
DIFF_LINES = 30


def hand_written_folders():
    """The top-level folders of data/ written by hand, in lower case."""
    with open(os.path.join(ROOT, "tools", "hand-written.txt")) as listing:
        return {line.strip().lower() for line in listing if line.strip() and not line.startswith("#")}


def is_hand_written(relative, folders):
    return "/" in relative and relative.split("/", 1)[0].lower() in folders


def files_under(folder):
    found = set()
    for parent, _, names in os.walk(folder):
        for name in names:
            found.add(os.path.relpath(os.path.join(parent, name), folder).replace(os.sep, "/"))
    return found


def picture_difference(committed, regenerated):
    from PIL import Image
    with Image.open(committed) as a, Image.open(regenerated) as b:
        if a.size != b.size:
            return "size %dx%d, regenerated %dx%d" % (a.size + b.size)
        pa, pb = a.convert("RGBA"), b.convert("RGBA")
    if pa.tobytes() == pb.tobytes():
        return None
    width = pa.size[0]
    differing, largest, first = 0, 0, None
    for i, (x, y) in enumerate(zip(pa.getdata(), pb.getdata())):
        if x != y:
            differing += 1
            largest = max(largest, max(abs(c - d) for c, d in zip(x, y)))
            if first is None:
                first = (i % width, i // width, x, y)
    return "%d pixels differ (at most %d per channel); first at (%d, %d): %s, regenerated %s" % (
        (differing, largest) + first)


def byte_difference(relative, committed, regenerated):
    with open(committed, "rb") as f:
        a = f.read()
    with open(regenerated, "rb") as f:
        b = f.read()
    if a == b:
        return None
    if relative.lower().endswith(TEXTS):
        try:
            lines = list(difflib.unified_diff(a.decode("utf-8").splitlines(), b.decode("utf-8").splitlines(),
                                              "data/" + relative, "regenerated", lineterm="", n=1))
        except UnicodeDecodeError:
            lines = []
        if lines:
            shown = lines[:DIFF_LINES]
            if len(lines) > DIFF_LINES:
                shown.append("... (%d more lines)" % (len(lines) - DIFF_LINES))
            return "bytes differ:\n" + "\n".join("    " + line for line in shown)
    at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    return "bytes differ from offset %d (%d bytes, regenerated %d)" % (at, len(a), len(b))


def compare(committed, regenerated):
    """Returns one line (or block) per difference between the two trees'
    made files (make-data.sh refuses to make any in a hand-written folder)."""
    folders = hand_written_folders()
    ours = {r for r in files_under(committed) if not is_hand_written(r, folders)}
    theirs = files_under(regenerated)
    problems = ["data/%s: in data/ but made by no tool" % r for r in sorted(ours - theirs)]
    problems += ["data/%s: made by the tools but missing from data/" % r for r in sorted(theirs - ours)]
    for relative in sorted(ours & theirs):
        a, b = os.path.join(committed, relative), os.path.join(regenerated, relative)
        if relative.lower().endswith(PICTURES) and not relative.startswith(BYTE_EQUAL_PICTURES):
            difference = picture_difference(a, b)
        else:
            difference = byte_difference(relative, a, b)
        if difference:
            problems.append("data/%s: %s" % (relative, difference))
    return problems


def main(argv):
    if len(argv) > 1:
        sys.stderr.write("usage: check-data.py\n")
        return 2
    check = subprocess.run(["bash", os.path.join(ROOT, "tools", "setup.sh"), "--check"],
                           env=dict(os.environ, QB_CONTENT="1"), stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, universal_newlines=True)
    if check.returncode != 0:
        print("check-data: skipped, the content packages are not installed (%s)" % check.stdout.strip())
        return SKIPPED
    work = tempfile.mkdtemp(prefix="qb-check-data-")
    try:
        regenerated = os.path.join(work, "data")
        made = subprocess.run(["bash", os.path.join(ROOT, "tools", "make-data.sh"), regenerated],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
        if made.returncode != 0:
            print(made.stdout, end="")
            print("check-data: make-data.sh failed with status %d" % made.returncode)
            return 1
        problems = compare(os.path.join(ROOT, "data"), regenerated)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for problem in problems:
        print(problem)
    if problems:
        print("check-data: %d difference(s); run tools/make-data.sh and commit its output with the tools" % len(problems))
        return 1
    print("check-data: the regenerated content equals data/")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
