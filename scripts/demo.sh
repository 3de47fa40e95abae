#!/usr/bin/env bash
# Builds the programs and opens the main module's browser on a scratch copy of the sample
# database, so the checked-in files never change; the copy is removed at the end. Needs a terminal of at
# least 80 columns by 24 rows.
set -euo pipefail
cd "$(dirname "$0")/.."

# The browser's and the module's screens do not fit a smaller window, and a question asked
# below the last row shown could not be seen: check before building anything.
if ! size=$(stty size 2>/dev/null </dev/tty); then
  echo "The demo needs a terminal: run scripts/demo.sh in a terminal window." >&2
  exit 1
fi
rows=${size% *}
columns=${size#* }
if [ "$columns" -lt 80 ] || [ "$rows" -lt 24 ]; then
  echo "This window is $columns columns by $rows rows; the demo needs at least 80 by 24." >&2
  echo "Make the window larger and run scripts/demo.sh again." >&2
  exit 1
fi

scripts/ensure-packages.sh build
# A tree of its own without the tests, so the demo needs none of their packages.
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
ninja -C build-demo vellumo vellumo-sort

root=$(pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vellumo-demo.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp examples/PEOPLE.HDR examples/PEOPLE.DTA examples/PEOPLE.INX "$scratch/"
echo "Sample database copied to $scratch (removed when the demo ends)"
cd "$scratch"
# The browser: s in it starts the vellumo-sort beside it, which passes control back to this
# vellumo's browser; q ends the demo.
echo "The browser opens: s sorts, Enter edits, ? shows every key, q ends the demo."
status=0
"$root/build-demo/vellumo" PEOPLE || status=$?
exit $status
