#!/usr/bin/env bash
# Reads the Windows program's resources and headers back:
#   check_program.sh <solitaire.exe> <wrestool> <objdump> <version> <product name> <publisher> <scratch-dir>
# The executable is a GUI one and carries the version block (with the
# version, product name and publisher of host/CMakeLists.txt, which the
# installer registers too), icon group 32512 and the manifest. How it
# starts, with a web view or without one, is for the shell's tests
# (shell_tests/), which run it under Wine.
set -uo pipefail
exe=$1 wrestool=$2 objdump=$3 version=$4 product=$5 publisher=$6 scratch=$7
rm -rf "$scratch" && mkdir -p "$scratch"
failures=0
fail() { echo "FAIL: $*"; failures=1; }

headers=$("$objdump" -p "$exe")
grep -q '^Subsystem.*(Windows GUI)' <<<"$headers" || fail "not a GUI-subsystem program"

listing=$("$wrestool" -l "$exe")
echo "$listing"
grep -q -- '--type=14 --name=32512 ' <<<"$listing" || fail "no icon group 32512"
grep -q -- '--type=24 --name=1 ' <<<"$listing" || fail "no manifest with id 1"
grep -q -- '--type=16 --name=1 ' <<<"$listing" || fail "no version block"

# The version block's strings, UTF-16 in the file, one per line.
"$wrestool" -x --raw --type=16 --name=1 "$exe" >"$scratch/version.bin"
strings -e l "$scratch/version.bin" >"$scratch/version.txt"
cat "$scratch/version.txt"
for pair in "CompanyName $publisher" "FileDescription $product" \
            "ProductName $product" "FileVersion $version" "ProductVersion $version"; do
  key=${pair%% *} value=${pair#* }
  grep -A1 -xF "$key" "$scratch/version.txt" | tail -n 1 | grep -qxF "$value" \
    || fail "version block: $key is not \"$value\""
done
manifest=$("$wrestool" -x --raw --type=24 --name=1 "$exe")
grep -q 'version="6.0.0.0"' <<<"$manifest" || fail "the manifest does not ask for common controls 6"
exit $failures
