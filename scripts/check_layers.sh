#!/usr/bin/env bash
# Fails when a file includes from a folder above its own, when the module's logic includes a
# platform adapter instead of an interface, or when a file other than the platform adapters
# and the mains (those of app/, and a benchmark program's main file in bench/) includes the
# terminal library or a POSIX header.
# The folders, lowest first; a folder includes only from itself and those it builds on:
#   src/platform   the interfaces and their adapters
#   src/base       platform (its interfaces only, as for every folder up to src/run)
#   src/screen     base, platform            (screen and sort stand side by side)
#   src/sort       base, platform
#   src/dbfiles    sort, base, platform      (reports progress, draws nothing)
#   src/run        every folder of src/ below it (the module's top)
#   src/frontend   dbfiles and everything below it but screen (the front end's work, under
#                  its main): it builds an index through dbfiles, never through the module's
#                  driver or its screens
#   src/browser    frontend, and what frontend may include (the main module's own screen)
#   app            every folder of src/; bench every one but frontend, and its own headers;
#                  fuzz as src/run, and its own support, the test fakes and the front end
#                  (whose import it fuzzes)
# Usage: check_layers.sh [source root]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

may_include() {
  case "$1" in
    src/platform) echo "platform" ;;
    src/base) echo "platform base" ;;
    src/screen) echo "platform base screen" ;;
    src/sort) echo "platform base sort" ;;
    src/dbfiles) echo "platform base sort dbfiles" ;;
    src/run) echo "platform base screen sort dbfiles run" ;;
    bench) echo "platform base screen sort dbfiles run bench" ;;
    src/frontend) echo "platform base sort dbfiles frontend" ;;
    src/browser) echo "platform base sort dbfiles frontend browser" ;;
    app) echo "platform base screen sort dbfiles run frontend browser" ;;
    fuzz) echo "platform base screen sort dbfiles run frontend fuzz fakes" ;;
    *) echo "" ;;
  esac
}

# The platform's interfaces; the adapters behind them are for the mains (and the front end,
# bench and fuzz, which stand beside them) to choose. The browser draws through the
# interfaces only: the main chooses its terminal.
platform_interfaces=" terminal.h keyboard.h speaker.h clock.h disk.h exec.h process.h platform.h "

failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

while IFS= read -r file; do
  case "$file" in
    src/*) folder=$(echo "$file" | cut -d/ -f1-2) ;;
    *) folder=${file%%/*} ;;
  esac
  allowed=" $(may_include "$folder") "
  [ "$allowed" = "  " ] && fail "$file: in no known layer (src/platform, src/base, ...)"
  while IFS=: read -r line text; do
    target=$(echo "$text" | sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p')
    [ -n "$target" ] || continue
    top=${target%%/*}
    if [ "$top" = "$target" ]; then
      fail "$file:$line: includes \"$target\" without its folder"
    elif [[ "$allowed" != *" $top "* ]]; then
      fail "$file:$line: includes \"$target\": $folder may include only from:$allowed"
    elif [ "$top" = platform ] && [[ "$folder" =~ ^src/(base|screen|sort|dbfiles|run|browser)$ ]] &&
      [[ "$platform_interfaces" != *" ${target#platform/} "* ]]; then
      fail "$file:$line: includes the adapter \"$target\": $folder uses interfaces only"
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)

  system_headers_allowed=false
  case "$file" in
    src/platform/*.cc | app/*) system_headers_allowed=true ;;
    # A benchmark program that measures the terminal library against the module talks to it.
    bench/*.cc) grep -q '^int main(' "$file" && system_headers_allowed=true ;;
  esac
  case "$system_headers_allowed" in
    true) ;;
    *)
      while IFS=: read -r line text; do
        fail "$file:$line: ${text#*#include } belongs in src/platform/*.cc or app/ only"
      done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(n?curses(w/[a-z]+)?\.h|ncursesw/[a-z]+\.h|term\.h|unistd\.h|fcntl\.h)>' "$file" || true)
      ;;
  esac
done < <(find src app bench fuzz -type f \( -name '*.h' -o -name '*.cc' \) 2>/dev/null | sort)

if [ "$failures" -gt 0 ]; then
  echo "$failures include(s) against the layers" >&2
  exit 1
fi
echo "every include follows the layers"
