#!/usr/bin/env bash
# Regenerates every file under data/ from the tools in tools/ and the Debian
# packages they compose from (installed first, when missing). The output is
# committed; running this again gives the same bytes, so `git status` after it
# shows only what a changed tool changed.
#
# Usage: make-data.sh [OUTPUT]
# OUTPUT (default: the checkout's data/) receives the content instead; it must
# be empty or absent, so nothing but data/ is ever emptied (tools/check-data.py
# regenerates into a temporary folder this way and leaves data/ alone).
#
# data/ is emptied first: a file that no tool makes disappears, and shows up
# in `git status` as deleted.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/data"
if [ $# -gt 1 ]; then
  echo "usage: make-data.sh [OUTPUT]" >&2
  exit 2
elif [ $# -eq 1 ]; then
  mkdir -p "$1"
  out="$(cd "$1" && pwd)"
  if [ "$out" != "$root/data" ] && [ -n "$(ls -A "$out")" ]; then
    echo "make-data: $out is not empty; give an empty or new folder" >&2
    exit 2
  fi
fi
cd "$root"
QB_CONTENT=1 tools/setup.sh
# The makers write below this folder.
export QB_DATA_DIR="$out"

# The system interpreter: it is the one that sees python3-pil, -numpy and -soundfile.
python=/usr/bin/python3
sources="$(mktemp)"
trap 'rm -f "$sources"' EXIT

rm -rf "$out"
mkdir -p "$out"
"$python" tools/make-sample-data.py
"$python" tools/make-pictures.py --sources "$sources"
"$python" tools/make-sounds.py --sources "$sources"
mkdir -p "$out/ParticleSystem"
for description in tools/particles/*.json; do
  name="$(basename "$description" .json)"
  "$python" tools/make-particles.py "$description" "$out/ParticleSystem/$name.psi"
done
"$python" tools/make-licenses.py "$sources"
echo "make-data: $(find "$out" -type f | wc -l) files, $(du -sh "$out" | cut -f1) under $out/"
