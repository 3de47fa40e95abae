#!/usr/bin/env bash
# Fails unless every site of the table in src/base/fatal_stop.h has an address of its own and
# is named in exactly one place of the module's code, so that a stop line leads to one throw,
# and unless every site of src/ and app/ is in that table.
# Usage: check_stop_sites.sh [source root]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
table=src/base/fatal_stop.h

failures=0
while read -r name; do
  uses=$(grep -rwo --include='*.h' --include='*.cc' "site::$name" src app | grep -v "^$table:" || true)
  count=$(printf '%s' "$uses" | grep -c . || true)
  if [ "$count" -ne 1 ]; then
    echo "site::$name is named in $count places${uses:+:}" >&2
    [ -n "$uses" ] && echo "$uses" | cut -d: -f1 | sed 's/^/  /' >&2
    failures=$((failures + 1))
  fi
done < <(sed -n 's/.*StopSite \([A-Z][A-Z0-9_]*\){.*/\1/p' "$table")

duplicates=$(sed -n 's/.*StopSite [A-Z][A-Z0-9_]*{\(0x[0-9A-Fa-f]*\), *\(0x[0-9A-Fa-f]*\)}.*/\1:\2/p' "$table" |
  tr 'a-f' 'A-F' | sort | uniq -d)
if [ -n "$duplicates" ]; then
  echo "addresses given to more than one site: $duplicates" >&2
  failures=$((failures + 1))
fi

outside=$(grep -rnE --include='*.h' --include='*.cc' 'StopSite[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\{' \
  src app | grep -v "^$table:" || true)
if [ -n "$outside" ]; then
  echo "sites outside the table in $table:" >&2
  echo "$outside" | sed 's/^/  /' >&2
  failures=$((failures + 1))
fi

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "every stop site has its own address and one place that stops with it"
