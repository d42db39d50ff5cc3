#!/usr/bin/env bash
# Installs the system packages and npm modules the project needs.
# Idempotent: apt-get runs only when a package is missing, npm ci only when
# the lock file is newer than the installed tree.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libbrotli-dev brotli libcpp-httplib-dev nlohmann-json3-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  xvfb xauth x11-utils xdotool imagemagick weston libweston-10-dev metacity
  chromium nodejs npm dpkg-dev fakeroot desktop-file-utils appstream lintian
  binutils-mingw-w64-x86-64
  fonts-liberation2
)

# Node and npm may come from outside Debian on a developer machine; keep them.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${packages[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  packages=("${filtered[@]}")
fi
. scripts/apt-missing.sh
apt_install_missing "${packages[@]}"

stamp=node_modules/.install-stamp
if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ] || [ package.json -nt "$stamp" ]; then
  npm ci --no-audit --no-fund
  touch "$stamp"
fi
