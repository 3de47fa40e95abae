#!/usr/bin/env bash
# Runs check_docs.sh on small trees of its own: it must pass a README and a man page within the
# rules, and fail each fault it is for, naming the file and what is wrong. Skipped (77) without
# groff and man, whose warnings the man pages' part reads.
set -euo pipefail
export LC_ALL=C.UTF-8
check="$(cd "$(dirname "$0")" && pwd)/check_docs.sh"
if ! command -v groff >/dev/null 2>&1 || ! command -v man >/dev/null 2>&1; then
  echo "groff or man is not installed: check_docs_test skipped"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/check-docs.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A tree within the rules: 140 lines, one of 300 characters (with letters of two bytes), a link
# to a file beside, a link to a web page and one to an anchor; a man page without a warning.
good() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/man" "$work/tree/docs"
  {
    echo "# T"
    echo "See [the figures](docs/figures.md), [the web](https://example.org/x) and [here](#t)."
    printf 'ø%.0s' {1..300}
    echo
    for _ in $(seq 4 140); do echo "text"; done
  } >"$work/tree/README.md"
  echo "# Figures" >"$work/tree/docs/figures.md"
  printf '%s\n' '.TH T 1 "May 2026" "t 1.0" "User Commands"' '.SH NAME' 't \- a test' \
    '.SH DESCRIPTION' '.B t' 'does nothing.' >"$work/tree/man/t.1"
}

# Each case: what to change in the good tree and the line the check must print for it; for a
# man page the line's start and a text it holds, as groff words its warnings otherwise from
# version to version.
fails_with() {
  local what=$1 change=$2 expected=$3 holding=${4:-} report line found=0
  good
  (cd "$work/tree" && eval "$change")
  if report=$("$check" "$work/tree" 2>&1); then
    echo "check_docs.sh passed a tree with $what" >&2
    exit 1
  fi
  while IFS= read -r line; do
    if [ -z "$holding" ]; then
      [ "$line" = "$expected" ] && found=1
    elif [[ $line == "$expected"* && $line == *"$holding"* ]]; then
      found=1
    fi
  done <<<"$report"
  if [ $found -eq 0 ]; then
    echo "check_docs.sh on a tree with $what said:" >&2
    echo "$report" >&2
    echo "expected the line: $expected${holding:+ ... $holding ...}" >&2
    exit 1
  fi
}

good
if ! report=$("$check" "$work/tree" 2>&1); then
  echo "check_docs.sh failed a tree within the rules:" >&2
  echo "$report" >&2
  exit 1
fi

fails_with "141 lines" 'echo more >>README.md' \
  "README.md: 141 lines; the page holds at most 140 (the manual is in man/)"
fails_with "a line of 301 characters" "sed -i '3s/\$/x/' README.md" \
  "README.md:3: 301 characters; a line holds at most 300"
fails_with "a link to a file not there" 'rm docs/figures.md' \
  "README.md links to docs/figures.md, which is not in the tree"
fails_with "a man page with an unknown macro" "echo '.XB bold' >>man/t.1" \
  "man/t.1: groff -man -ww: " "macro 'XB' not defined"
echo "check_docs_test: every fault named"
