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
# The hand-written folders that tools/hand-written.txt names are left as they
# are; every other file of data/ is removed and made again, so a file that no
# tool makes disappears and shows up in `git status` as deleted. The makers
# write into a fresh folder first: one that writes into a hand-written folder
# stops the run before data/ is touched.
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
# The hand-written folders, as tools/hand-written.txt lists them.
hand_written=()
while read -r line; do
  case "$line" in ''|'#'*) ;; *) hand_written+=("$line") ;; esac
done < tools/hand-written.txt

# is_hand_written NAME: whether a top-level entry of data/ is written by hand
# (letter case aside, as the game resolves names).
is_hand_written() {
  local folder
  for folder in "${hand_written[@]}"; do
    [ "${1,,}" = "${folder,,}" ] && return 0
  done
  return 1
}

# The system interpreter: it is the one that sees python3-pil, -numpy and -soundfile.
python=/usr/bin/python3
sources="$(mktemp)"
made="$(mktemp -d)"
trap 'rm -rf "$sources" "$made"' EXIT
# The makers write below this folder.
export QB_DATA_DIR="$made"

"$python" tools/make-sample-data.py
"$python" tools/make-pictures.py --sources "$sources"
"$python" tools/make-sounds.py --sources "$sources"
mkdir -p "$made/ParticleSystem"
for description in tools/particles/*.json; do
  name="$(basename "$description" .json)"
  "$python" tools/make-particles.py "$description" "$made/ParticleSystem/$name.psi"
done
"$python" tools/make-licenses.py "$sources"

for entry in "$made"/*; do
  if is_hand_written "$(basename "$entry")"; then
    echo "make-data: a tool wrote ${entry#"$made"/}/, which is written by hand (tools/hand-written.txt)" >&2
    exit 1
  fi
done
mkdir -p "$out"
for entry in "$out"/* "$out"/.[!.]*; do
  [ -e "$entry" ] || continue
  is_hand_written "$(basename "$entry")" || rm -rf "$entry"
done
cp -R "$made"/. "$out"/
echo "make-data: $(find "$out" -type f | wc -l) files, $(du -sh "$out" | cut -f1) under $out/"
