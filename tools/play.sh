#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it on the bundled data/.
# It builds in a folder of its own, without tests, so that it never changes
# a build/ made by hand or the test command's folders.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=Release -DQB_BUILD_TESTS=OFF -DQB_BUILD_BENCH=OFF -DQB_BUILD_CHECKS=OFF
cmake --build build-play -j "$(nproc)"
cd build-play/bin
exec ./quillbury "$@"
