#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (build-fuzz/) and runs one
# target, or each in turn, for a while:
#   tools/fuzz.sh                 every target, 60 seconds each
#   tools/fuzz.sh image 600       one target for ten minutes
# The seeds under tests/fuzz/corpus/<target>/ are only read; what the run
# finds goes to build-fuzz/corpus/<target>/, and an input that crashes is
# saved as build-fuzz/crash-<target>-<hash>.
set -euo pipefail
cd "$(dirname "$0")/.."
QB_FUZZ=1 bash tools/setup.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQB_FUZZ=ON
cmake --build build-fuzz -j "$(nproc)"

seconds=${2:-60}
targets=${1:-$(sed -n 's/^qb_fuzz_target(\([a-z_]*\).*/\1/p' tests/fuzz/CMakeLists.txt)}
# Paths are absolute: the script-API target works in a folder of its own.
for target in $targets; do
  corpus="$PWD/build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  echo "== fuzz_$target for $seconds s"
  "build-fuzz/bin/fuzz_$target" "$corpus" "$PWD/tests/fuzz/corpus/$target" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=512 \
    -print_final_stats=1 -artifact_prefix="$PWD/build-fuzz/crash-$target-"
done
