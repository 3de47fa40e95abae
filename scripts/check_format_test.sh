#!/usr/bin/env bash
# Runs check_format.sh on a small tree of its own: it skips with one line where the pinned
# clang-format is missing or another major version stands in its place, and with the pinned
# one it names exactly the checked files that differ from the tree's .clang-format, fails
# on them only when enforced, and --fix formats them. Exits 77 (skipped) after the first
# part when clang-format 14 is not installed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check="$here/check_format.sh"
tree=$(mktemp -d "${TMPDIR:-/tmp}/check-format.XXXXXX")
trap 'rm -rf "$tree"' EXIT

fail() {
  echo "check_format.sh: $1" >&2
  [ -z "${2:-}" ] || echo "$2" >&2
  exit 1
}
put() {
  mkdir -p "$tree/$(dirname "$1")"
  printf '%s\n' "$2" >"$tree/$1"
}

put src/bad.cc 'int  main( ){return 0;}'

# PATH holds only the tools the check needs besides clang-format.
mkdir "$tree/tools"
for tool in dirname find sort sed; do ln -s "$(command -v "$tool")" "$tree/tools/$tool"; done

# Another major version: a clang-format that would fail every file if it were run.
mkdir "$tree/other"
printf '#!/bin/sh\n[ "$1" = --version ] || exit 9\necho "Debian clang-format version 19.1.7 (3)"\n' \
  >"$tree/other/clang-format"
chmod +x "$tree/other/clang-format"
for mode in --enforce --report; do
  report=$(PATH="$tree/other:$tree/tools" "$BASH" "$check" "$mode" "$tree" 2>&1) ||
    fail "with clang-format 19 $mode failed instead of skipping" "$report"
  [ "$report" = "format: clang-format 19 is not 14, the version this tree is formatted with: \
format check skipped" ] || fail "with clang-format 19 $mode did not say it skips, in one line" \
    "$report"
done

# None at all.
report=$(PATH="$tree/tools" "$BASH" "$check" --enforce "$tree" 2>&1) ||
  fail "without clang-format it failed instead of skipping" "$report"
[ "$report" = "format: clang-format 14 is not installed: format check skipped" ] ||
  fail "without clang-format it did not say it skips, in one line" "$report"

if ! command -v clang-format-14 >/dev/null 2>&1 &&
  ! clang-format --version 2>/dev/null | grep -q 'clang-format version 14\.'; then
  echo "clang-format 14 is not installed: only the skipping is checked"
  exit 77
fi

# The pinned version. The tree's own style: a line of 95 columns is within its limit of 100
# (Google's own would be 80), so ok.cc is formatted as it stands.
cp "$here/../.clang-format" "$tree/"
long="int f() { return 1; }  // $(printf '%068d' 0)"
put src/ok.cc "$long"
put tests/bad.h 'int  g( ) ;'
put app/ok.c 'int h(void);'
put bench/ok.cc ''
put fuzz/bad.c 'int k ( void ) ;'
# Outside the checked folders or not C or C++: never looked at.
put docs/skip.cc 'int  a( ) ;'
put src/notes.txt 'int  b( ) ;'
put src/corpus 'int  c( ) ;'

expected=$'  fuzz/bad.c\n  src/bad.cc\n  tests/bad.h'
report=$("$check" --report "$tree" 2>&1) || fail "--report failed on differing files" "$report"
[ "$(grep '^  ' <<<"$report")" = "$expected" ] ||
  fail "--report did not name exactly the three differing files" "$report"
grep -qx "format: 3 of 6 files differ from clang-format 14's layout (above); reported only \
(--report)" <<<"$report" || fail "--report did not count them" "$report"
# The tree here is formatted, so the check as scripts/test.sh runs it, with no option, fails.
if report=$("$check" "$tree" 2>&1); then
  fail "the check without an option passed differing files" "$report"
fi
if report=$("$check" --enforce "$tree" 2>&1); then
  fail "--enforce passed differing files" "$report"
fi
[ "$(grep '^  ' <<<"$report")" = "$expected" ] ||
  fail "--enforce did not name exactly the three differing files" "$report"

"$check" --fix "$tree" >/dev/null
[ "$(cat "$tree/src/bad.cc")" = 'int main() { return 0; }' ] &&
  [ "$(cat "$tree/tests/bad.h")" = 'int g();' ] &&
  [ "$(cat "$tree/fuzz/bad.c")" = 'int k(void);' ] &&
  [ "$(cat "$tree/src/ok.cc")" = "$long" ] ||
  fail "--fix did not format the files as written out here"
[ "$(cat "$tree/docs/skip.cc")" = 'int  a( ) ;' ] &&
  [ "$(cat "$tree/src/notes.txt")" = 'int  b( ) ;' ] &&
  [ "$(cat "$tree/src/corpus")" = 'int  c( ) ;' ] || fail "--fix changed a file it does not check"
report=$("$check" --enforce "$tree" 2>&1) || fail "--enforce failed a formatted tree" "$report"
[ "$report" = "format: all 6 files as clang-format 14 lays them out" ] ||
  fail "--enforce did not say the tree is formatted" "$report"
echo "check_format.sh skips other versions and names, fails and formats exactly the differing files"
