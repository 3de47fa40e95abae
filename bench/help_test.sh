#!/usr/bin/env bash
# The bench programs answer --help and --version on standard output with status 0 (status 1
# and one line on standard error when standard output cannot be written), and any other
# command line they do not take with the usage on standard error and status 2, started in a
# directory that holds a database, which none of it touches.
#   bench/help_test.sh VERSION PROGRAM...
set -euo pipefail
version=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-help.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/db"
examples="$(cd "$(dirname "$0")/.." && pwd)/examples"
cp "$examples/PEOPLE.HDR" "$examples/PEOPLE.DTA" "$examples/PEOPLE.INX" "$work/db/"
printf '"PEOPLE",44,12,80\r\n' >"$work/db/CHAIN.EZ"
before=$(cd "$work/db" && ls -l --time-style=full-iso && md5sum ./*)

failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}
# Runs the program with the arguments after it; sets status, out and err.
run() {
  local program=$1
  shift
  status=0
  (cd "$work/db" && "$program" "$@" <"/dev/null" >"$work/out" 2>"$work/err") || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

for program in "$@"; do
  name=$(basename "$program")
  run "$program" --help
  [ "$status" = 0 ] || fail "$name --help: status $status"
  [ -z "$err" ] || fail "$name --help: wrote to standard error: $err"
  case "$out" in "usage: $name "*"Exit status:"*) ;; *) fail "$name --help printed: $out" ;; esac
  run "$program" --version
  [ "$status" = 0 ] || fail "$name --version: status $status"
  [ "$out" = "$name $version" ] || fail "$name --version printed: $out"
  [ -z "$err" ] || fail "$name --version: wrote to standard error: $err"
  for option in --help --version; do
    status=0
    err=$(cd "$work/db" && "$program" $option </dev/null 2>&1 >/dev/full) || status=$?
    [ "$status" = 1 ] || fail "$name $option to /dev/full: status $status"
    [ "$err" = "$name: standard output cannot be written: No space left on device" ] ||
      fail "$name $option to /dev/full: standard error: $err"
  done
  for arguments in "--bogus" "--help extra" "--version --help" "PEOPLE"; do
    # shellcheck disable=SC2086 # the arguments split at their blanks
    run "$program" $arguments
    [ "$status" = 2 ] || fail "$name $arguments: status $status"
    [ -z "$out" ] || fail "$name $arguments: wrote to standard output: $out"
    case "$err" in "usage: $name "*) ;; *) fail "$name $arguments: standard error: $err" ;; esac
  done
  [ "$name" = vellumo-floor ] || continue
  # The sort's columns: a pair past the record text, a column 0, a missing or bad part.
  for arguments in "PEOPLE 1024 --sort 45 1:10 44" "PEOPLE 1024 --sort 45 0:3 1" \
    "PEOPLE 1024 --sort 45 1:3" "PEOPLE 1024 --sort 45 1:x 1" "PEOPLE 1024 --sort 0 1:3 1"; do
    # shellcheck disable=SC2086 # the arguments split at their blanks
    run "$program" $arguments
    [ "$status" = 2 ] || fail "$name $arguments: status $status"
    case "$err" in "usage: $name "*) ;; *) fail "$name $arguments: standard error: $err" ;; esac
  done
done
after=$(cd "$work/db" && ls -l --time-style=full-iso && md5sum ./*)
[ "$before" = "$after" ] || fail "the database directory changed: $after"
[ "$failures" = 0 ]
