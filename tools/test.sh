#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test headless twice:
# with AddressSanitizer and UndefinedBehaviorSanitizer (Debug), and optimised
# as a user or packager builds it (Release, benchmarks built too); then, where
# clang is installed, runs each fuzz target briefly. Warnings are errors in
# every build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)
# Lets ccache reuse objects between checkouts in different folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# build_and_test DIR CMAKE-OPTIONS...
build_and_test() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DQB_BUILD_BENCH=ON -DQB_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

build_and_test build-test -DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON
build_and_test build-rel -DCMAKE_BUILD_TYPE=Release -DQB_SANITIZE=OFF

# Where clang is installed, a third build runs each fuzz target for a few
# seconds from its seeds (label fuzz); tools/fuzz.sh runs them longer.
if command -v clang++ >/dev/null; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQB_WERROR=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQB_FUZZ=ON
  cmake --build build-fuzz -j "$jobs"
  ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -L fuzz
fi
