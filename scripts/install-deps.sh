#!/usr/bin/env bash
# Installs the system packages and npm modules the project needs:
#   install-deps.sh          everything: building, testing, packaging, benchmarks
#   install-deps.sh --game   only what building and running the game needs (`make run`)
# Idempotent: apt-get runs only when a package is missing, npm ci only when
# the lock file is newer than the installed tree. Stops before installing
# anything when the Node on PATH is too old for the locked packages.
set -euo pipefail
cd "$(dirname "$0")/.."

# What the game is built from and draws with.
game=(
  build-essential cmake ninja-build pkg-config
  libbrotli-dev libcpp-httplib-dev nlohmann-json3-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  nodejs npm
  # The page's Arial falls back to Liberation Sans, which has its metrics.
  fonts-liberation2
)
# What the tests, the benchmarks, the fuzzers and the Debian package add.
rest=(
  clang libclang-rt-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev brotli
  webkit2gtk-driver
  xvfb xauth x11-utils xdotool imagemagick weston libweston-10-dev metacity
  chromium dpkg-dev fakeroot desktop-file-utils appstream lintian
  binutils-mingw-w64-x86-64
)
case "${1:-}" in
  --game) packages=("${game[@]}") ;;
  "") packages=("${game[@]}" "${rest[@]}") ;;
  *) echo "usage: install-deps.sh [--game]" >&2; exit 2 ;;
esac

# Node and npm may come from outside Debian on a developer machine; keep
# them, as long as they are new enough for the lock file.
node_found=false
if command -v node >/dev/null && command -v npm >/dev/null; then
  node_found=true
  node scripts/check-node.mjs
  filtered=()
  for p in "${packages[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  packages=("${filtered[@]}")
fi
. scripts/apt-missing.sh
apt_install_missing "${packages[@]}"
# Debian's own Node, just installed, may be too old as well.
$node_found || node scripts/check-node.mjs

stamp=node_modules/.install-stamp
if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ] || [ package.json -nt "$stamp" ]; then
  npm ci --no-audit --no-fund
  touch "$stamp"
fi
