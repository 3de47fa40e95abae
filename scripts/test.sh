#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests and the end-to-end tests in tmux, then
# the same suites once more built with ASan and UBSan, then a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh clang libclang-rt-dev
export TERM="${TERM:-xterm}"
[ "$TERM" = dumb ] && export TERM=xterm

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMO_WERROR=ON >/dev/null
cmake --preset asan >/dev/null
# The two trees build at once; the sanitizer build's output is shown only when it fails.
ninja -C build-asan >build-asan/ninja.log 2>&1 &
asan_build=$!
ninja -C build
if ! wait $asan_build; then
  cat build-asan/ninja.log >&2
  exit 1
fi

ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

# Under the sanitizers every report ends its process. The binaries that the end-to-end tests
# start in tmux have no ctest output to report into, so every report is also written to a
# log file, and any log file fails the run.
reports=$(mktemp -d "${TMPDIR:-/tmp}/vellumo-sanitizers.XXXXXX")
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
status=0
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 300 || status=$?
if [ -n "$(ls -A "$reports")" ]; then
  for f in "$reports"/*; do
    echo "== sanitizer report $f" >&2
    cat "$f" >&2
  done
  status=1
fi
rm -rf "$reports"
[ $status -eq 0 ] || exit $status
unset ASAN_OPTIONS UBSAN_OPTIONS
echo "Sanitizer suites (ASan and UBSan): no report"

scripts/fuzz.sh
