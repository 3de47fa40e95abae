#!/usr/bin/env bash
# Checks the user's documents of the tree at ROOT (default: this one): README.md is a page, not
# a manual (at most 140 lines, none over 300 characters) and every file it links to is there;
# every man page in man/ formats without a warning, as groff and man (the way lintian reads a
# package's pages) see it. Without groff or man the pages' part is skipped with a line.
#
#   scripts/check_docs.sh [ROOT]
set -euo pipefail
export LC_ALL=C.UTF-8

MAX_LINES=140
MAX_LINE_CHARACTERS=300

root=${1:-$(dirname "$0")/..}
cd "$root"
faults=0
fault() {
  echo "$1" >&2
  faults=$((faults + 1))
}

count=0
while IFS= read -r line || [ -n "$line" ]; do
  count=$((count + 1))
  if [ ${#line} -gt $MAX_LINE_CHARACTERS ]; then
    fault "README.md:$count: ${#line} characters; a line holds at most $MAX_LINE_CHARACTERS"
  fi
done <README.md
if [ $count -gt $MAX_LINES ]; then
  fault "README.md: $count lines; the page holds at most $MAX_LINES (the manual is in man/)"
fi
# Links to files of the tree, [text](path), without a scheme or an anchor alone.
while IFS= read -r target; do
  target=${target%%#*}
  [ -z "$target" ] && continue
  [ -e "$target" ] || fault "README.md links to $target, which is not in the tree"
done < <(grep -o '\]([^)]*)' README.md | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*:' || true)

pages=(man/*.[1-8])
if ! command -v groff >/dev/null 2>&1 || ! command -v man >/dev/null 2>&1; then
  echo "docs: groff or man is not installed: the man pages' check skipped"
else
  for page in "${pages[@]}"; do
    [ -e "$page" ] || continue
    if ! warnings=$(groff -t -man -Tutf8 -ww -z "$page" 2>&1) || [ -n "$warnings" ]; then
      fault "$page: groff -man -ww: ${warnings:-failed}"
    fi
    if ! warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
      [ -n "$warnings" ]; then
      fault "$page: man --warnings: ${warnings:-failed}"
    fi
  done
fi

if [ $faults -ne 0 ]; then
  echo "docs: $faults faults (above)" >&2
  exit 1
fi
echo "docs: README.md $count lines; ${#pages[@]} man pages without a warning"
