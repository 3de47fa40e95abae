#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests and the end-to-end tests in tmux.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh
export TERM="${TERM:-xterm}"
[ "$TERM" = dumb ] && export TERM=xterm

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMO_WERROR=ON >/dev/null
ninja -C build
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
