#!/usr/bin/env bash
# Checks that the C and C++ files under src, app, tests, bench and fuzz are laid out as
# clang-format lays them out (.clang-format).
#
#   scripts/check_format.sh [--enforce | --report] [ROOT]   check the tree at ROOT (default: this)
#   scripts/check_format.sh --fix [ROOT]                    format the same files in place
#
# It is pinned to clang-format 14, Debian 12's: other major versions lay some lines out
# otherwise, so with another version, or none, it says so in one line and passes. The tree is
# formatted, so a file that differs fails the check (ENFORCED below; --report only reports,
# --enforce fails, for one run).
set -euo pipefail

PINNED_MAJOR=14
ENFORCED=1

mode=default
case "${1:-}" in
  --enforce | --report | --fix)
    mode=${1#--}
    shift
    ;;
esac
root=${1:-$(dirname "$0")/..}
if [ "$mode" = default ]; then
  if [ "$ENFORCED" = 1 ]; then mode=enforce; else mode=report; fi
fi

formatter=
for candidate in "clang-format-$PINNED_MAJOR" clang-format; do
  if command -v "$candidate" >/dev/null 2>&1; then
    formatter=$candidate
    break
  fi
done
if [ -z "$formatter" ]; then
  echo "format: clang-format $PINNED_MAJOR is not installed: format check skipped"
  exit 0
fi
major=$("$formatter" --version 2>/dev/null | sed -n 's/.*clang-format version \([0-9]*\).*/\1/p' || true)
if [ "$major" != "$PINNED_MAJOR" ]; then
  echo "format: clang-format ${major:-of unknown version} is not $PINNED_MAJOR, the version" \
    "this tree is formatted with: format check skipped"
  exit 0
fi

cd "$root"
mapfile -d '' files < <(find src app tests bench fuzz -type f \
  \( -name '*.cc' -o -name '*.h' -o -name '*.c' \) -print0 2>/dev/null | sort -z)
if [ "$mode" = fix ]; then
  [ ${#files[@]} -eq 0 ] || "$formatter" -i "${files[@]}"
  echo "format: ${#files[@]} files formatted with clang-format $PINNED_MAJOR"
  exit 0
fi

# One run over every file: --dry-run names each place that it would change, as
# FILE:LINE:COLUMN: warning: code should be clang-formatted [-Wclang-format-violations].
differing=()
if [ ${#files[@]} -ne 0 ]; then
  if ! findings=$("$formatter" --dry-run "${files[@]}" 2>&1); then
    echo "$findings" >&2
    echo "format: $formatter failed (above)" >&2
    exit 1
  fi
  place='^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*'
  mapfile -t differing < <(sed -n "s/$place/\1/p" <<<"$findings" | sort -u)
fi
if [ ${#differing[@]} -eq 0 ]; then
  echo "format: all ${#files[@]} files as clang-format $PINNED_MAJOR lays them out"
  exit 0
fi
printf '  %s\n' "${differing[@]}"
fix="scripts/check_format.sh --fix formats them"
if [ "$mode" = enforce ]; then
  echo "format: ${#differing[@]} of ${#files[@]} files differ from clang-format" \
    "$PINNED_MAJOR's layout (above); $fix" >&2
  exit 1
fi
echo "format: ${#differing[@]} of ${#files[@]} files differ from clang-format $PINNED_MAJOR's" \
  "layout (above); reported only (--report)"
