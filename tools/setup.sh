#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# The only place in the project that installs system packages; safe to run again.
# With --check it installs nothing: it names what is missing and exits with 1
# if anything is (tools/check-data.py asks it whether the content packages are there).
set -euo pipefail

check_only=0
if [ "${1:-}" = --check ]; then
  check_only=1
elif [ $# -gt 0 ]; then
  echo "usage: setup.sh [--check]" >&2
  exit 2
fi

packages=(
  g++ cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev libpixman-1-dev
  liblua5.1-0-dev libboost-dev dpkg-dev
  libtinyxml-dev libexpat1-dev
  libzip-dev libminizip-dev zlib1g-dev
  libpng-dev libjpeg62-turbo-dev
  libsndfile1-dev
  fonts-dejavu-core python3 python3-pil
  xvfb
)
# The fuzz build (tools/fuzz.sh, QB_FUZZ=1) needs clang and its sanitizer and
# libFuzzer runtimes; nothing else does.
if [ "${QB_FUZZ:-0}" = 1 ]; then
  packages+=(clang libclang-rt-dev)
fi

# Making the game's content (tools/make-data.sh, which sets QB_CONTENT=1) needs
# the art and sound packages it composes from; building and testing do not,
# since the content is committed.
if [ "${QB_CONTENT:-0}" = 1 ]; then
  packages+=(python3-numpy python3-soundfile librsvg2-bin tango-icon-theme gnome-backgrounds
             sound-theme-freedesktop)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Another package install (an unattended upgrade, a second run of this
# script) may hold apt's locks for a while: wait for it, up to this many
# seconds, instead of failing at once.
apt_lock_wait=600

# True while some process holds one of apt's or dpkg's lock files.
apt_locked() {
  local file dev ino id
  for file in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock; do
    [ -e "$file" ] || continue
    read -r dev ino < <(stat -c '%d %i' "$file")
    # /proc/locks names a file as major:minor:inode, the device numbers in hex.
    printf -v id '%02x:%02x:%d' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) "$ino"
    grep -q " $id " /proc/locks && return 0
  done
  return 1
}

# apt-get, once no other install holds the locks. apt-get itself waits for the
# dpkg lock when told to, but not for the package lists' lock that "update"
# takes; and another install may take a lock between the check and the call,
# so a call that fails while the locks are held again waits and tries again.
apt_get() {
  local deadline=$((SECONDS + apt_lock_wait)) told="" rc
  while :; do
    while apt_locked; do
      if [ "$SECONDS" -ge "$deadline" ]; then
        echo "setup: another package install still holds apt's lock after ${apt_lock_wait}s; run setup again once it has finished" >&2
        return 1
      fi
      [ -n "$told" ] || echo "setup: another package install holds apt's lock; waiting for it (at most ${apt_lock_wait}s)" >&2
      told=1
      sleep 2
    done
    rc=0
    apt-get -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) "$@" || rc=$?
    if [ "$rc" -eq 0 ] || ! apt_locked || [ "$SECONDS" -ge "$deadline" ]; then return "$rc"; fi
  done
}

if [ "$check_only" = 1 ]; then
  [ ${#missing[@]} -eq 0 ] || { echo "setup: missing: ${missing[*]}"; exit 1; }
  exit 0
fi

if [ ${#missing[@]} -gt 0 ]; then
  [ "$(id -u)" -eq 0 ] || { echo "setup: need root to install: ${missing[*]}" >&2; exit 1; }
  export DEBIAN_FRONTEND=noninteractive
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
