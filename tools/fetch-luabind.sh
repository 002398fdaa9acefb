#!/usr/bin/env bash
# Fetches Debian's luabind source package of the given VERSION (the one the
# patches were made for), extracts it into DEST and applies the given patches
# (patch -p1 from the source root), in order.
#
#   tools/fetch-luabind.sh DEST VERSION [PATCH...]
#   e.g. tools/fetch-luabind.sh build-x/_deps/luabind-src 0.9.1+git20150823+dfsg-3 cmake/luabind-*.patch
#
# Why: Debian's prebuilt luabind is linked against Lua 5.2, while our scripts
# need Lua 5.1, so we compile luabind ourselves against 5.1 (cmake/Luabind.cmake).
# The source comes from the Debian mirrors this machine already uses. apt runs
# with a private configuration in a temporary folder (its own sources list with
# the deb-src type, its own index lists and cache), so the system's apt setup is
# only read, never changed. Does nothing when DEST already holds that version
# with these same patches applied; a changed version or patch list fetches it
# afresh. Another version is never taken instead: the patches may not apply
# to it, or apply and mean something else.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 DEST VERSION [PATCH...]" >&2
  exit 2
fi
dest=$1
version=$2
shift 2
patches=("$@")
package="luabind_${version#*:}"
stamp="$dest/.qb-luabind-source"

for p in "${patches[@]}"; do
  [ -f "$p" ] || { echo "fetch-luabind: no such patch: $p" >&2; exit 1; }
done
patch_sums() {
  local p
  for p in "${patches[@]}"; do sha256sum <"$p" | cut -d' ' -f1; done
}

# Line 1 of the stamp names the source package, the rest are the patches' sums.
if [ -f "$stamp" ] && [ "$(head -n 1 "$stamp")" = "$package" ] &&
   [ "$(tail -n +2 "$stamp")" = "$(patch_sums)" ]; then
  exit 0
fi

for tool in apt-get dpkg-source patch; do
  command -v "$tool" >/dev/null || {
    echo "fetch-luabind: '$tool' is missing (install apt and dpkg-dev: tools/setup.sh)" >&2
    exit 1
  }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/qb-luabind.XXXXXX")
tmp_dest="$dest.partial.$$"
trap 'rm -rf "$work" "$tmp_dest"' EXIT
# apt downloads as its unprivileged sandbox user, which must reach these folders.
chmod 755 "$work"
mkdir -p "$work/etc/sources.list.d" "$work/lists/partial" "$work/cache/archives/partial" "$work/download"
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
  chown _apt "$work/lists/partial" "$work/cache/archives/partial" "$work/download"
fi

# Only Debian's own suites get a deb-src entry: third-party repositories often
# publish no sources, and a missing index would fail the update.
# shellcheck source=/dev/null
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
debian_suite_re="^(${codename:-bookworm}|oldoldstable|oldstable|stable|testing|unstable|sid|experimental)([-/].*)?$"

# One-line format: every active "deb" line becomes a "deb-src" line.
one_line_sources() {
  local f line rest suite
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    while IFS= read -r line || [ -n "$line" ]; do
      line=${line%%#*}
      [[ $line =~ ^[[:space:]]*deb[[:space:]]+(.*)$ ]] || continue
      rest=${BASH_REMATCH[1]}
      # Suite is the word after the URI; options in [ ] come before the URI.
      if [[ $rest =~ ^\[[^]]*\][[:space:]]+[^[:space:]]+[[:space:]]+([^[:space:]]+) ]] ||
         [[ $rest =~ ^[^[:space:]]+[[:space:]]+([^[:space:]]+) ]]; then
        suite=${BASH_REMATCH[1]}
        [[ $suite =~ $debian_suite_re ]] && echo "deb-src $rest"
      fi
    done <"$f"
  done
}

# deb822 format: every stanza of type deb is copied with Types: deb-src.
deb822_sources() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v re="$debian_suite_re" '
      function flush(   i, n, s, ok) {
        if (nlines == 0) return
        ok = has_deb && enabled
        n = split(suites, s, /[ \t]+/)
        for (i = 1; i <= n; i++) if (s[i] != "" && s[i] !~ re) ok = 0
        if (ok) {
          for (i = 1; i <= nlines; i++) print lines[i]
          print ""
        }
        nlines = 0; has_deb = 0; enabled = 1; suites = ""
      }
      BEGIN { nlines = 0; has_deb = 0; enabled = 1 }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      {
        line = $0
        if (tolower(line) ~ /^types:/) {
          if (line ~ /[: \t]deb([ \t]|$)/) has_deb = 1
          line = "Types: deb-src"
        } else if (tolower(line) ~ /^enabled:[ \t]*no/) {
          enabled = 0
        } else if (tolower(line) ~ /^suites:/) {
          suites = line; sub(/^[^:]*:[ \t]*/, "", suites)
        }
        lines[++nlines] = line
      }
      END { flush() }
    ' "$f"
  done
}

one_line_sources >"$work/etc/sources.list"
deb822_sources >"$work/etc/sources.list.d/debian-src.sources"
if ! [ -s "$work/etc/sources.list" ] && ! [ -s "$work/etc/sources.list.d/debian-src.sources" ]; then
  echo "fetch-luabind: found no Debian mirror in the apt configuration of this machine" >&2
  exit 1
fi

apt_private=(
  -o Dir::Etc::SourceList="$work/etc/sources.list"
  -o Dir::Etc::SourceParts="$work/etc/sources.list.d"
  -o Dir::State::Lists="$work/lists"
  -o Dir::Cache="$work/cache"
  -o Dir::Cache::pkgcache=
  -o Dir::Cache::srcpkgcache=
)

echo "fetch-luabind: reading the source index of the Debian mirrors"
# A failure on one mirror is not fatal by itself: the source lookup below
# decides, and reports clearly when the package was found nowhere.
if ! apt-get "${apt_private[@]}" -qq update; then
  echo "fetch-luabind: warning: apt-get update reported errors, trying anyway" >&2
fi

echo "fetch-luabind: downloading the luabind source package $version"
if ! (cd "$work/download" && apt-get "${apt_private[@]}" -qq --download-only source "luabind=$version"); then
  offered=$(apt-cache "${apt_private[@]}" showsrc luabind 2>/dev/null | sed -n 's/^Version: //p' | sort -u | paste -sd' ' -)
  if [ -n "$offered" ]; then
    echo "fetch-luabind: the Debian mirrors offer luabind $offered, not $version, the version our patches were made for" >&2
  else
    echo "fetch-luabind: no Debian mirror could be reached, or none offers the luabind source package" >&2
  fi
  exit 1
fi

dsc="$work/download/$package.dsc"
if ! [ -f "$dsc" ]; then
  echo "fetch-luabind: apt-get source gave no $package.dsc file" >&2
  exit 1
fi

# Extract beside DEST, then move into place, so an interrupted run never
# leaves a half-extracted tree that looks complete.
mkdir -p "$(dirname "$dest")"
rm -rf "$tmp_dest"
# dpkg-source checks the files against the .dsc, whose sums apt verified
# against the signed index; --no-copy leaves no tarball copy beside DEST. Its
# output (gpgv cannot check the uploader's key without debian-keyring) is shown
# only if it fails.
if ! out=$(dpkg-source --no-copy -q -x "$dsc" "$tmp_dest" 2>&1); then
  echo "$out" >&2
  echo "fetch-luabind: dpkg-source could not extract $(basename "$dsc")" >&2
  exit 1
fi
for p in "${patches[@]}"; do
  echo "fetch-luabind: applying $(basename "$p")"
  if ! out=$(patch -d "$tmp_dest" -p1 --forward --batch --no-backup-if-mismatch -r - <"$p" 2>&1); then
    echo "$out" >&2
    echo "fetch-luabind: $(basename "$p") does not apply to $package (the lines above say where)" >&2
    exit 1
  fi
done
{ echo "$package"; patch_sums; } >"$tmp_dest/.qb-luabind-source"
rm -rf "$dest"
mv "$tmp_dest" "$dest"
echo "fetch-luabind: extracted $(head -n1 "$stamp") into $dest"
