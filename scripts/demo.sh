#!/usr/bin/env bash
# Builds the module and runs the stand-in main module on a scratch copy of the sample
# database, so the checked-in files never change. Needs a terminal.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build vellumo vellumo-sort

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vellumo-demo.XXXXXX")
cp examples/PEOPLE.HDR examples/PEOPLE.DTA examples/PEOPLE.INX "$scratch/"
root=$(pwd)
# The module passes control back to the program file `vellumo` in the database directory.
ln -s "$root/build/vellumo" "$scratch/vellumo"
echo "Sample database copied to $scratch"
cd "$scratch"
./vellumo PEOPLE
