#!/usr/bin/env bash
# The rewrite floor changes the one byte asked for and nothing else, keeps the file's mode,
# prints the seconds it took and leaves no file beside; a byte past the end, or a file already
# standing where it writes aside, fails with the file as it was.
#   bench/rewrite_test.sh PROGRAM
set -euo pipefail
program=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/rewrite-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

printf 'abcdefghij%.0s' $(seq 1 30) > "$work/F"
chmod 640 "$work/F"
cp "$work/F" "$work/original"
# Byte 150 (from 0) is 'a' (0x61), which becomes '`' (0x60).
printf 'abcdefghij%.0s' $(seq 1 15) > "$work/expected"
printf '`bcdefghij' >> "$work/expected"
printf 'abcdefghij%.0s' $(seq 1 14) >> "$work/expected"

out=$("$program" "$work/F" 150) || fail "the rewrite failed"
[[ "$out" =~ ^[0-9]+\.[0-9]{9}$ ]] || fail "it printed: $out"
cmp "$work/F" "$work/expected" || fail "the file is not the one expected"
[ "$(stat -c %a "$work/F")" = 640 ] || fail "the mode became $(stat -c %a "$work/F")"
[ ! -e "$work/F.rewrite" ] || fail "the file beside is left"
"$program" "$work/F" 150 > /dev/null || fail "the second rewrite failed"
cmp "$work/F" "$work/original" || fail "the second rewrite does not give the first bytes back"

status=0
"$program" "$work/F" 300 > "$work/out" 2> "$work/err" || status=$?
[ "$status" = 1 ] || fail "byte 300 of 300: status $status"
grep -qx "vellumo-rewrite: $work/F has no byte 300" "$work/err" || fail "said: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "byte 300 of 300: printed $(cat "$work/out")"

echo "left here" > "$work/F.rewrite"
status=0
"$program" "$work/F" 0 > /dev/null 2> "$work/err" || status=$?
[ "$status" = 1 ] || fail "with a file beside: status $status"
grep -q "^vellumo-rewrite: creating $work/F.rewrite: File exists$" "$work/err" ||
  fail "with a file beside: said $(cat "$work/err")"
cmp "$work/F" "$work/original" || fail "a failed rewrite changed the file"
[ "$(cat "$work/F.rewrite")" = "left here" ] || fail "the file that stood beside was changed"

[ "$failures" = 0 ]
