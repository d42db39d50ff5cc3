#!/usr/bin/env bash
# Usage: check_package.sh HOST_BUILD_DIR SCRATCH_DIR
# Builds the Debian package from the host's build tree exactly as
# `make package` does (into SCRATCH_DIR, not build/package), then holds it to
# what Debian expects of a package: lintian reports no error and no warning,
# the menu's desktop entry starts a program the package installs, and the
# changelog is that of the package's version and maintainer.
set -euo pipefail
build=$1 scratch=$2

if ! command -v lintian >/dev/null; then
  echo "FAIL lintian is not installed (make deps installs it)"; exit 1
fi

rm -rf "$scratch"
mkdir -p "$scratch"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" > "$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"; echo "FAIL cpack could not build the package"; exit 1
fi
debs=("$scratch"/*.deb)
deb=${debs[0]}
echo "package: $deb"

failures=0
fail() { echo "FAIL $*"; failures=1; }

# Informational tags are shown too; errors and warnings fail.
lintian_status=0
lintian --display-info --fail-on error,warning "$deb" > "$scratch/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges is not recommended!$' "$scratch/lintian.log" || true
((lintian_status == 0)) || fail "lintian found errors or warnings (status $lintian_status)"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
field() { dpkg-deb -f "$deb" "$1"; }

# The entry a menu shows, and the program its Exec line starts.
entry=$(find "$root/usr/share/applications" -name '*.desktop')
desktop-file-validate "$entry" || fail "desktop-file-validate rejects ${entry#"$root"}"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
program=${exec_line%% *}
if [[ $program != /* ]]; then
  fail "the desktop entry's Exec names no full path: $exec_line"
elif [[ ! -f $root$program || ! -x $root$program ]]; then
  fail "the desktop entry starts $program, which the package does not install as a program"
fi

# The changelog's latest entry is this package's version, by its maintainer.
changelog="$scratch/changelog"
zcat "$root/usr/share/doc/$(field Package)/changelog.gz" > "$changelog"
for name in Version Maintainer; do
  from_changelog=$(dpkg-parsechangelog -l "$changelog" -S "$name")
  [[ $from_changelog == "$(field "$name")" ]] ||
    fail "$name: the changelog says \"$from_changelog\", the package \"$(field "$name")\""
done

exit $failures
