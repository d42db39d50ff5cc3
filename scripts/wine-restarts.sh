#!/usr/bin/env bash
# After `make test-windows`: counts the process starts that Wine lost and the
# tests started again (their line "Wine could not start …, starting it
# again"), from the output of every test that CTest keeps, passed or not.
#   wine-restarts.sh BUILD-DIR
set -euo pipefail
log="${1:?usage: wine-restarts.sh BUILD-DIR}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
lines=$(grep -a 'Wine could not start .*, starting it again' "$log" || true)
if [ -z "$lines" ]; then
  echo "Wine process starts lost and started again: 0"
else
  echo "Wine process starts lost and started again: $(wc -l <<<"$lines")"
  sed 's/^/  /' <<<"$lines"
fi
