#!/usr/bin/env bash
# Installs what the Windows cross-build (`make test-windows`,
# `make package-windows`) needs on top of install-deps.sh: the MinGW-w64
# compiler, Wine to run its programs, the GoogleTest sources, NSIS for the
# installer, and Debian's brotli sources, which CMake compiles with the cross
# compiler (Debian ships no MinGW build of the library).
# Idempotent: apt-get runs only when something is missing.
#
#   install-windows-deps.sh <dir>   unpacks the brotli sources into <dir>/brotli
#   install-windows-deps.sh --check stops, saying what to install, when a tool
#                                   that no package of this system provides is missing
set -euo pipefail
cd "$(dirname "$0")/.."

# The WebView2 SDK comes from NuGet through `dotnet restore` at configure
# time; Debian has no .NET SDK, so it cannot be installed from here.
if ! command -v dotnet >/dev/null; then
  echo "The Windows build needs the .NET SDK (the \`dotnet\` command) to fetch the WebView2 SDK from NuGet," >&2
  echo "and it is not on PATH. Install the .NET SDK 8 or later (Microsoft's packages for Debian," >&2
  echo "dotnet-sdk-8.0, or its dotnet-install script), then run the make command again." >&2
  exit 1
fi
[ "${1:-}" != --check ] || exit 0
dest=${1:?usage: install-windows-deps.sh <third-party dir> | --check}

packages=(
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64 wine
  googletest dpkg-dev icoutils nsis
)
. scripts/apt-missing.sh
apt_install_missing "${packages[@]}"

# Debian's brotli source package, at one version: bookworm's own (the
# security archive's newer upload is not served here). It is fetched with an
# apt configuration of its own under <dir>/apt: source entries made from the
# system's own Debian archives, lists and downloads kept there, so /etc/apt
# and the system's package lists stay as they were (and no root is needed).
# apt checks the files against the archive's signed index.
version=1.0.9-2
stamp="$dest/brotli/.source-version"
if [ ! -f "$dest/brotli/c/include/brotli/decode.h" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$version" ]; then
  apt_root=$(realpath -m "$dest/apt")
  mkdir -p "$apt_root/lists/partial" "$apt_root/cache/archives/partial"
  # The system's Debian archives (this release's suites: its own, -updates,
  # -security, -backports), as deb-src entries: one-line entries from
  # sources.list files, deb822 stanzas from .sources files, each kind in a
  # file of its own kind. Other archives on the system may have no sources.
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
  { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
    awk -v release="$codename" '
      $1 == "deb" {
        entry = $0
        sub(/^[ \t]*deb[ \t]+/, "", entry)
        options = ""
        if (match(entry, /^\[[^]]*\][ \t]*/)) { options = substr(entry, 1, RLENGTH); entry = substr(entry, RLENGTH + 1) }
        split(entry, field, /[ \t]+/)
        if (field[2] ~ "^" release "(-[a-z]+)?$") print "deb-src " options entry
      }' >"$apt_root/sources.list"
  mkdir -p "$apt_root/parts"
  awk -v release="$codename" '
    BEGIN { RS = ""; FS = "\n" }
    {
      binary = 0; ours = 0; out = ""
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^#/) continue
        if ($i ~ /^Types:/) {
          if ((" " substr($i, 7) " ") ~ /[ \t]deb[ \t]/) binary = 1
          $i = "Types: deb-src"
        }
        if ($i ~ /^Suites:/) {
          n = split(substr($i, 8), suites, /[ \t]+/)
          for (j = 1; j <= n; j++) if (suites[j] ~ "^" release "(-[a-z]+)?$") ours = 1
        }
        out = out $i "\n"
      }
      if (binary && ours) print out
    }' /dev/null /etc/apt/sources.list.d/*.sources 2>/dev/null >"$apt_root/parts/debian.sources" || true
  apt_private=(
    -o "Dir::Etc::SourceList=$apt_root/sources.list" -o "Dir::Etc::SourceParts=$apt_root/parts"
    -o "Dir::State::Lists=$apt_root/lists" -o "Dir::Cache=$apt_root/cache"
    -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
    -o "APT::Sandbox::User=$(id -un)"
  )
  echo "fetching Debian's brotli $version sources (apt configuration in $apt_root)"
  apt-get "${apt_private[@]}" -q update
  scratch="$dest/brotli-source.tmp"
  rm -rf "$scratch" && mkdir -p "$scratch"
  (cd "$scratch" && apt-get "${apt_private[@]}" -q source --only-source "brotli=$version")
  unpacked=$(find "$scratch" -mindepth 1 -maxdepth 1 -type d -name 'brotli-*' | head -n 1)
  [ -f "$unpacked/c/include/brotli/decode.h" ] || { echo "brotli sources not found in $scratch" >&2; exit 1; }
  echo "$version" >"$unpacked/.source-version"
  rm -rf "$dest/brotli"
  mv "$unpacked" "$dest/brotli"
  rm -rf "$scratch"
fi
