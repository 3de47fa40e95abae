#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz (clang, with ASan and UBSan) and runs them all at
# once, each from its seed corpus in fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh            20000 runs per target with a fixed seed: seconds, as in scripts/test.sh
#   scripts/fuzz.sh --long     five minutes per target
#   scripts/fuzz.sh SECONDS    SECONDS per target
#
# The short form starts from the seeds alone each time, so its result does not depend on an
# earlier run. The timed forms keep what they learn in build-fuzz/corpus/<target>/ and go on
# from there next time; the checked-in seeds never change. A crash, a sanitizer report, a
# broken expectation, a leak or an input that takes over 10 seconds fails the run and leaves
# the input in build-fuzz/artifacts/<target>/; replay it with build-fuzz/<target> FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

# The targets as CMakeLists.txt builds them: the names of fuzz/targets.txt.
mapfile -t targets < <(grep -E '^[a-z0-9_]+$' fuzz/targets.txt)
short=0
case "${1:-}" in
  "")
    short=1
    limit=(-runs=20000 -seed=1)
    ;;
  --long) limit=(-max_total_time=300) ;;
  *[!0-9]* | 0)
    echo "usage: scripts/fuzz.sh [--long | SECONDS]" >&2
    exit 2
    ;;
  *) limit=(-max_total_time="$1") ;;
esac

scripts/ensure-packages.sh test clang libclang-rt-dev
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMO_FUZZ=ON \
  >/dev/null
ninja -C build-fuzz fuzz

out=build-fuzz/fuzz-out
rm -rf "$out"
mkdir -p "$out"
pids=()
for t in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$t
  [ $short -eq 1 ] && rm -rf "$corpus"
  mkdir -p "$corpus" "build-fuzz/artifacts/$t"
  # Long key sequences only slow the editor's target down; 1024 bytes reach every state.
  max_len=4096
  [ "$t" = prompt_editor_fuzz ] && max_len=1024
  "build-fuzz/$t" "${limit[@]}" -max_len=$max_len -timeout=10 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/artifacts/$t/" "$corpus" "fuzz/corpus/${t%_fuzz}" \
    >"$out/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t.log")
    seconds=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$out/$t.log")
    echo "$t: $runs runs in ${seconds:-?} s, no failure"
  else
    failed=1
    echo "$t: FAILED (log $out/$t.log)" >&2
    grep -E 'ERROR|expectation broken|SUMMARY|Test unit written' "$out/$t.log" >&2 || true
  fi
done
exit $failed
