#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# The only place in the project that installs system packages; safe to run again.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libpixman-1-dev
  liblua5.1-0-dev libboost-dev dpkg-dev
  libtinyxml-dev libexpat1-dev
  libminizip-dev zlib1g-dev
  libpng-dev libjpeg62-turbo-dev
  libsndfile1-dev
  fonts-dejavu-core python3 python3-pil
  xvfb
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  [ "$(id -u)" -eq 0 ] || { echo "setup: need root to install: ${missing[*]}" >&2; exit 1; }
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
