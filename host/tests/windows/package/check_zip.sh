#!/usr/bin/env bash
# Reads the portable zip back on the build machine and extracts it for the
# installer's tests, which compare the installed files with it:
#   check_zip.sh <zip> <package-files.txt> <setup.exe> <objdump> <strip> <extract-dir>
# package-files.txt lists each packaged file and its source, tab-separated,
# with a third field "stripped" for a program packaged without its debug
# information (CMake writes it with the packages). The zip must hold exactly
# those files, each the same bytes as its source (or, stripped, the same
# program), so its licence texts are the ones at their single source and
# solitaire.exe the one linked; the read-me has every CMake placeholder
# filled; the installer is a 64-bit Windows program.
set -uo pipefail
zip=$1 manifest=$2 setup=$3 objdump=$4 strip=$5 out=$6
failures=0
fail() { echo "FAIL: $*"; failures=1; }

[[ -f $zip ]] || { echo "FAIL: no zip $zip"; exit 1; }
listing=$(cmake -E tar tf "$zip" | sort)
expected=$(cut -f1 "$manifest" | sort)
echo "$listing"
[[ $listing == "$expected" ]] || fail "the zip's files differ from the packaged ones:
$(diff <(echo "$expected") <(echo "$listing"))"

rm -rf "$out" && mkdir -p "$out"
(cd "$out" && cmake -E tar xf "$zip") || fail "cannot extract $zip"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
while IFS=$'\t' read -r file source how; do
  if [[ $how == stripped ]]; then
    "$objdump" -h "$out/$file" | grep -q '\.debug_' && fail "$file in the zip carries debug information"
    # strip stamps the time into a PE header; one fixed time makes both alike.
    SOURCE_DATE_EPOCH=0 "$strip" -o "$scratch/packaged" "$out/$file"
    SOURCE_DATE_EPOCH=0 "$strip" -o "$scratch/built" "$source"
    cmp -s "$scratch/packaged" "$scratch/built" || fail "$file in the zip is not $source less its debug information"
  else
    cmp -s "$out/$file" "$source" || fail "$file in the zip is not $source"
  fi
done <"$manifest"

grep -q '@[A-Z_]*@' "$out/README.txt" && fail "README.txt has unfilled placeholders: $(grep -o '@[A-Z_]*@' "$out/README.txt")"
grep -qF "https://developer.microsoft.com/microsoft-edge/webview2/" "$out/README.txt" \
  || fail "README.txt does not say where to get the WebView2 runtime"

format=$("$objdump" -f "$setup" 2>&1)
grep -q 'file format pei-x86-64' <<<"$format" || fail "$setup is not a 64-bit Windows program: $format"
exit $failures
