#!/usr/bin/env bash
# Installs what the Windows cross-build (`make test-windows`,
# `make package-windows`) needs on top of install-deps.sh: the MinGW-w64
# compiler, Wine to run its programs, the GoogleTest sources, NSIS for the
# installer, and Debian's brotli sources, which CMake compiles with the cross
# compiler (Debian ships no MinGW build of the library).
# Idempotent: apt-get runs only when something is missing.
#
#   install-windows-deps.sh <dir>   unpacks the brotli sources into <dir>/brotli
set -euo pipefail
cd "$(dirname "$0")/.."
dest=${1:?usage: install-windows-deps.sh <third-party dir>}

sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

packages=(
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64 wine
  googletest dpkg-dev icoutils nsis
)
. scripts/apt-missing.sh
apt_install_missing "${packages[@]}"

# Debian's own brotli source package, unpacked once. `apt-get source` needs a
# deb-src entry; when the machine has none, one for Debian's archive of this
# release is added.
if [ ! -f "$dest/brotli/c/include/brotli/decode.h" ]; then
  if ! apt-get source --print-uris brotli >/dev/null 2>&1; then
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
    list=/etc/apt/sources.list.d/debian-src-$codename.sources
    echo "adding Debian source packages for $codename: $list"
    printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
      "Suites: $codename $codename-updates" "Components: main" \
      "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | $sudo tee "$list" >/dev/null
    $sudo apt-get update -q
  fi
  scratch="$dest/brotli-source.tmp"
  rm -rf "$scratch" && mkdir -p "$scratch"
  (cd "$scratch" && apt-get source -q brotli)
  unpacked=$(find "$scratch" -mindepth 1 -maxdepth 1 -type d -name 'brotli-*' | head -n 1)
  [ -f "$unpacked/c/include/brotli/decode.h" ] || { echo "brotli sources not found in $scratch" >&2; exit 1; }
  rm -rf "$dest/brotli"
  mv "$unpacked" "$dest/brotli"
  rm -rf "$scratch"
fi
