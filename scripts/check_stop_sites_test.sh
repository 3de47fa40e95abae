#!/usr/bin/env bash
# Runs check_stop_sites.sh on a tree of its own with the real site table: it must pass when
# each site is named once, and fail for a site named twice, one named nowhere, two sites with
# one address, and a site made outside the table.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tree=$(mktemp -d "${TMPDIR:-/tmp}/check-sites.XXXXXX")
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/base" "$tree/src/run" "$tree/app"
cp "$here/../src/base/fatal_stop.h" "$tree/src/base/"
names=$(sed -n 's/.*StopSite \([A-Z][A-Z0-9_]*\){.*/\1/p' "$tree/src/base/fatal_stop.h")
first=$(echo "$names" | head -n 1)
last=$(echo "$names" | tail -n 1)

echo "$names" | sed 's/.*/fatalStop(m, site::&);/' >"$tree/src/run/all.cc"
"$here/check_stop_sites.sh" "$tree" >/dev/null

echo "fatalStop(m, site::$first);" >"$tree/app/again.cc"
grep -v "site::$last)" "$tree/src/run/all.cc" >"$tree/src/run/some.cc"
rm "$tree/src/run/all.cc"
if report=$("$here/check_stop_sites.sh" "$tree" 2>&1); then
  echo "check_stop_sites.sh passed a site named twice and one named nowhere" >&2
  exit 1
fi
for expected in "site::$first is named in 2 places" "site::$last is named in 0 places"; do
  if ! grep -qF "$expected" <<<"$report"; then
    echo "check_stop_sites.sh did not report: $expected" >&2
    echo "$report" >&2
    exit 1
  fi
done

rm "$tree/app/again.cc"
echo "$names" | sed 's/.*/fatalStop(m, site::&);/' >"$tree/src/run/some.cc"
echo 'inline constexpr StopSite EXTRA_SITE{0x0002, 0x0001};' >>"$tree/src/base/fatal_stop.h"
echo "fatalStop(m, site::EXTRA_SITE);" >>"$tree/src/run/some.cc"
if report=$("$here/check_stop_sites.sh" "$tree" 2>&1) || ! grep -qF "0x0002:0x0001" <<<"$report"; then
  echo "check_stop_sites.sh did not report two sites with one address" >&2
  echo "$report" >&2
  exit 1
fi

echo "$names" | sed 's/.*/fatalStop(m, site::&);/' >"$tree/src/run/some.cc"
cp "$here/../src/base/fatal_stop.h" "$tree/src/base/"
mkdir -p "$tree/src/frontend"
printf 'namespace {\nconstexpr StopSite OWN_SITE{0x00F0, 0x00FF};\n}\n' >"$tree/src/frontend/own.cc"
if report=$("$here/check_stop_sites.sh" "$tree" 2>&1) || ! grep -qF "src/frontend/own.cc:2:" <<<"$report"; then
  echo "check_stop_sites.sh did not report a site outside the table" >&2
  echo "$report" >&2
  exit 1
fi
echo "check_stop_sites.sh passes one place a site and names every fault"
