#!/usr/bin/env bash
# Checks the layout of the code, builds everything and runs every test: the unit tests and the
# end-to-end tests in tmux, the end-to-end tests again on the programs as `cmake --install`
# lays them out and on those of the Debian package (which lintian must find no error in), the
# same suites once more built with ASan and UBSan, then a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh test clang libclang-rt-dev
export TERM="${TERM:-xterm}"
[ "$TERM" = dumb ] && export TERM=xterm

scripts/check_format.sh

jobs=$(nproc)
cmake --preset default >/dev/null
cmake --preset asan >/dev/null
# The three trees build at once (the package's in build-deb); the output of the sanitizer
# build and of the package's is shown only when it fails.
ninja -C build-asan >build-asan/ninja.log 2>&1 &
asan_build=$!
package_log=$(mktemp "${TMPDIR:-/tmp}/vellumo-package.XXXXXX")
scripts/package.sh >"$package_log" 2>&1 &
package_build=$!
ninja -C build
if ! wait $asan_build; then
  cat build-asan/ninja.log >&2
  exit 1
fi
if ! wait $package_build; then
  cat "$package_log" >&2
  rm -f "$package_log"
  exit 1
fi
deb=$(tail -n 1 "$package_log")
# What lintian says beside its errors, which fail the package's build.
grep '^[WIPX]: ' "$package_log" >&2 || true
rm -f "$package_log"

# Each suite runs with a temporary directory of its own, which must be left empty.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vellumo-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
leaves_nothing() {
  if [ -n "$(ls -A "$1")" ]; then
    echo "== the tests left files in their temporary directory:" >&2
    ls -lA "$1" >&2
    exit 1
  fi
}
mkdir "$scratch/tmp"
TMPDIR="$scratch/tmp" ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
leaves_nothing "$scratch/tmp"

# The programs as installed: every file in its place, and the end-to-end tests on them.
cmake --install build --prefix "$scratch/prefix" >/dev/null
expected=(bin/vellumo-sort bin/vellumo bin/vellumo-browser bin/vellumo-batch
          share/doc/vellumo-sort/README.md
          share/doc/vellumo-sort/copyright share/doc/vellumo-sort/changelog.Debian.gz
          share/doc/vellumo-sort/examples/PEOPLE.DTA
          share/doc/vellumo-sort/docs/performance.md share/doc/vellumo-sort/docs/reliability.md)
for page in man/*.[1-8]; do
  expected+=("share/man/man${page##*.}/${page#man/}.gz")
done
for f in "${expected[@]}"; do
  if [ ! -e "$scratch/prefix/$f" ]; then
    echo "== cmake --install left out $f" >&2
    exit 1
  fi
done
# Every man page's footer names the version that the programs print.
version=$("$scratch/prefix/bin/vellumo" --version)
version=${version#vellumo }
for page in "$scratch"/prefix/share/man/man*/*.gz; do
  if ! gzip -dc "$page" | grep -q "^\.TH .*\"vellumo-sort $version\""; then
    echo "== ${page#"$scratch"/prefix/} does not name version $version" >&2
    exit 1
  fi
done
TMPDIR="$scratch/tmp" VELLUMO_BIN_DIR="$scratch/prefix/bin" \
  ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300 -L e2e
leaves_nothing "$scratch/tmp"
echo "Installed programs: end-to-end tests pass"

# The programs of the Debian package, as it unpacks them: the C library and the terminal
# library shared, as users get them.
dpkg-deb -x "$deb" "$scratch/deb"
TMPDIR="$scratch/tmp" VELLUMO_BIN_DIR="$scratch/deb/usr/bin" \
  ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300 -L e2e
leaves_nothing "$scratch/tmp"
echo "Packaged programs ($(basename "$deb")): end-to-end tests pass"

# Under the sanitizers every report ends its process. The binaries that the end-to-end tests
# start in tmux have no ctest output to report into, so every report is also written to a
# log file, and any log file fails the run, save one that holds nothing but LeakSanitizer's
# notice that it could not read a thread's registers: the leak check then goes on and takes
# that thread's whole stack as reachable, so the notice is no finding (it comes when a
# thread of a test's process ends while the check stops the process, on a loaded machine).
reports="$scratch/sanitizers"
mkdir "$reports"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
status=0
TMPDIR="$scratch/tmp" ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 300 \
  || status=$?
notice='^\(==[0-9]*==\)\?Unable to get registers from thread [0-9]*\.$'
for f in "$reports"/*; do
  [ -e "$f" ] || continue
  if ! grep -qv -e "$notice" -e '^$' "$f"; then
    echo "== sanitizer notice, not a finding: $(head -n 1 "$f")" >&2
    continue
  fi
  echo "== sanitizer report $f" >&2
  cat "$f" >&2
  status=1
done
rm -rf "$reports"
[ $status -eq 0 ] || exit $status
leaves_nothing "$scratch/tmp"
unset ASAN_OPTIONS UBSAN_OPTIONS
echo "Sanitizer suites (ASan and UBSan): no report"

scripts/fuzz.sh
