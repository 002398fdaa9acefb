#!/usr/bin/env bash
# Regenerates every file under data/ from the tools in tools/ and the Debian
# packages they compose from (installed first, when missing). The output is
# committed; running this again gives the same bytes, so `git status` after it
# shows only what a changed tool changed.
#
# data/ is emptied first: a file that no tool makes disappears, and shows up
# in `git status` as deleted.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
QB_CONTENT=1 tools/setup.sh

# The system interpreter: it is the one that sees python3-pil, -numpy and -soundfile.
python=/usr/bin/python3
sources="$(mktemp)"
trap 'rm -f "$sources"' EXIT

rm -rf data
"$python" tools/make-sample-data.py
"$python" tools/make-pictures.py --sources "$sources"
"$python" tools/make-sounds.py --sources "$sources"
mkdir -p data/ParticleSystem
for description in tools/particles/*.json; do
  name="$(basename "$description" .json)"
  "$python" tools/make-particles.py "$description" "data/ParticleSystem/$name.psi"
done
"$python" tools/make-licenses.py "$sources"
echo "make-data: $(find data -type f | wc -l) files, $(du -sh data | cut -f1) under data/"
