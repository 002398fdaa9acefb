#!/usr/bin/env python3
"""Checks that each layer includes only the layers below it.

The layers, lowest first: platform/, engine/, framework/, src/App/,
src/Entities/, src/Base/, src/Screens/ (with Level/), the top of src/.
Every #include in their files is resolved as the compiler does: "..." beside
the file, then from the project root, then from src/; <...> from the project
root, then from src/. One that reaches a file of a higher layer is named with
its file and line, and the check fails. Includes that reach no file of the
project (libraries) are not layers.

Usage: check-layers.py [PROJECT-ROOT]
"""
import pathlib
import re
import sys

LAYERS = ["platform", "engine", "framework", "src/App", "src/Entities", "src/Base", "src/Screens", "src"]
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl"}
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def layer_of(root, path):
    """The index of the layer that holds path, or None outside every layer."""
    relative = path.relative_to(root).as_posix()
    for index in reversed(range(len(LAYERS))):
        folder = LAYERS[index]
        inside = relative.startswith(folder + "/")
        # The top of src/ is its own files only; its folders are the layers above.
        if folder == "src" and inside and "/" in relative[len("src/"):]:
            inside = False
        if inside:
            return index
    return None


def resolve(root, including, name, quoted):
    bases = (including.parent, root, root / "src") if quoted else (root, root / "src")
    for base in bases:
        candidate = (base / name).resolve()
        if candidate.is_file() and root in candidate.parents:
            return candidate
    return None


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent).resolve()
    upward = []
    for folder in LAYERS:
        files = (root / folder).glob("*" if folder == "src" else "**/*")
        for path in sorted(files):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            own = layer_of(root, path)
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                quoted = match.group(1) is not None
                name = match.group(1) if quoted else match.group(2)
                target = resolve(root, path, name, quoted)
                reached = layer_of(root, target) if target else None
                if reached is not None and reached > own:
                    shown = '"%s"' % name if quoted else "<%s>" % name
                    upward.append("%s:%d: includes %s of %s/, a layer above %s/" % (
                        path.relative_to(root).as_posix(), number, shown, LAYERS[reached], LAYERS[own]))
    for row in upward:
        print(row)
    if upward:
        print("%d includes point up a layer; the order, lowest first: %s" % (len(upward), ", ".join(LAYERS)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
