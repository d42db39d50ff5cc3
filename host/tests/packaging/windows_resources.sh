#!/usr/bin/env bash
# Compiles the Windows resource script with the MinGW resource compiler and
# checks what came out: the version block, icon group 32512 with six images,
# and the manifest.
#   windows_resources.sh <windres> <host/windows> <folder of solitaire_version.h> <scratch-dir>
set -euo pipefail
windres=$1 source=$2 version=$3 scratch=$4
mkdir -p "$scratch"
cd "$source"
"$windres" --preprocessor=cpp -I "$version" -i solitaire.rc -o "$scratch/solitaire.res" -O res
listing=$("$windres" -i "$scratch/solitaire.res" -J res -O rc)
failures=0
expect() {
  if grep -qF -- "$1" <<<"$listing"; then echo "ok: $1"; else echo "FAIL: missing $1"; failures=1; fi
}
expect '32512 14 /* RT_GROUP_ICON */'
expect 'Has 6 elements'
expect 'FILEVERSION 0, 1, 0, 0'
expect 'PRODUCTVERSION 0, 1, 0, 0'
expect 'VALUE "CompanyName", "tarnwick"'
expect 'VALUE "FileDescription", "solitaire by tarnwick"'
expect 'VALUE "ProductName", "solitaire by tarnwick"'
expect 'VALUE "FileVersion", "0.1.0"'
expect 'VALUE "ProductVersion", "0.1.0"'
expect '/* Type: 24'
grep -q 'version="6.0.0.0"' solitaire.exe.manifest && grep -q 'processorArchitecture="\*"' solitaire.exe.manifest \
  && echo "ok: manifest asks for common controls 6.0.0.0, any architecture" \
  || { echo "FAIL: manifest"; failures=1; }
exit $failures
