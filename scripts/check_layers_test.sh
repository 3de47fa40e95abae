#!/usr/bin/env bash
# Runs check_layers.sh on a small tree of its own: it must pass the includes the layers allow
# and name every file of those they do not.
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check_layers.sh"
tree=$(mktemp -d "${TMPDIR:-/tmp}/check-layers.XXXXXX")
trap 'rm -rf "$tree"' EXIT

put() {
  mkdir -p "$tree/$(dirname "$1")"
  printf '%s\n' "$2" >"$tree/$1"
}

# Allowed.
put src/platform/posix.cc $'#include <unistd.h>\n#include <fcntl.h>\n#include "platform/disk.h"'
put src/platform/term.cc '#include <curses.h>'
put src/base/text.cc '#include "platform/disk.h"'
put src/sort/sort.cc $'#include "base/run_tables.h"\n#include <string>'
put src/dbfiles/keys.cc $'#include "sort/shell_sort.h"\n#include "base/text_store.h"'
put src/screen/lines.cc $'#include "base/sort_progress.h"\n#include "platform/terminal.h"'
put src/frontend/glyphs.cc '#include "platform/cp437.h"'
put src/run/driver.cc $'#include "dbfiles/keys.h"\n#include "screen/lines.h"\n#include "sort/sort.h"'
put app/main.cc $'#include <fcntl.h>\n#include <unistd.h>\n#include "run/driver.h"'
put src/frontend/import.cc $'#include "dbfiles/keys.h"\n#include "sort/sort.h"'
put app/front.cc $'#include "frontend/import.h"\n#include "browser/browser.h"'
put src/browser/browser.cc $'#include "frontend/database.h"\n#include "platform/terminal.h"'
put fuzz/one_fuzz.cc $'#include "fakes/fake_disk.h"\n#include "fuzz/fuzz_support.h"'
put bench/paint.cc $'#include <curses.h>\n#include "platform/ncurses_terminal.h"\nint main() {}'
"$check" "$tree" >/dev/null

# Not allowed: one wrong include in each of these files.
put src/sort/draws.cc '#include "screen/text_screen.h"'
put src/dbfiles/draws.h '  #  include "screen/progress_lines.h"'
put src/base/up.cc '#include "run/driver.h"'
put src/screen/side.cc '#include "sort/shell_sort.h"'
put src/platform/up.h '#include "base/fatal_stop.h"'
put src/screen/posix.cc '#include <unistd.h>'
put src/platform/term.h '#include <ncursesw/curses.h>'
put bench/bench.cc '#include <fcntl.h>'
put src/run/near.cc '#include "near.h"'
put src/run/up.cc '#include "frontend/import.h"'
put src/run/adapter.cc '#include "platform/posix_disk.h"'
put src/base/adapter.h $'#include "platform/disk.h"\n#include "platform/ncurses_terminal.h"'
put src/frontend/up.cc '#include "browser/browser.h"'
put src/frontend/driver.cc '#include "run/driver.h"'
put src/frontend/lines.cc '#include "screen/progress_lines.h"'
put src/browser/driver.cc '#include "run/batch_answers.h"'
put src/browser/screen.cc '#include "screen/text_screen.h"'
put src/browser/adapter.cc '#include "platform/ncurses_terminal.h"'
put src/browser/term.cc '#include <curses.h>'
put tests/ignored.cc '#include <unistd.h>'
if report=$("$check" "$tree" 2>&1); then
  echo "check_layers.sh passed a tree with wrong includes" >&2
  exit 1
fi
named=$(echo "$report" | grep ': ' | cut -d: -f1 | sort -u | tr '\n' ' ')
expected="bench/bench.cc src/base/adapter.h src/base/up.cc src/browser/adapter.cc src/browser/driver.cc src/browser/screen.cc src/browser/term.cc src/dbfiles/draws.h src/frontend/driver.cc src/frontend/lines.cc src/frontend/up.cc src/platform/term.h src/platform/up.h src/run/adapter.cc src/run/near.cc src/run/up.cc src/screen/posix.cc src/screen/side.cc src/sort/draws.cc "
if [ "$named" != "$expected" ]; then
  echo "check_layers.sh named: $named" >&2
  echo "expected:              $expected" >&2
  echo "$report" >&2
  exit 1
fi
echo "check_layers.sh passes the allowed includes and names every wrong one"
