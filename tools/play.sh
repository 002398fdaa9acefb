#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it on the bundled data/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQB_BUILD_TESTS=OFF -DQB_BUILD_BENCH=OFF -DQB_BUILD_CHECKS=OFF
cmake --build build -j "$(nproc)"
cd build/bin
exec ./quillbury "$@"
