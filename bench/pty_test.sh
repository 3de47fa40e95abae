#!/usr/bin/env bash
# The pseudo-terminal driver's screen against tmux's: every byte a program wrote on the
# driver's terminal, played again into a pane of a private tmux server of the same size, must
# leave the same rows and the cursor in the same place, for a table of controls and for whole
# sessions of the browser and of the sqlite3 shell. Then its waits: a settle ends only once
# the program waits for input without a time limit, and a wait in vain or a program that ends
# early fails the run with the screen. Exit status 77 (skipped) without tmux.
#   bench/pty_test.sh DRIVER VELLUMO
set -euo pipefail
driver=$1
vellumo=$2
command -v tmux >/dev/null || { echo "tmux is not installed: the driver is checked against it"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pty-test.XXXXXX")
sockets=()
stop_servers() {
  for s in "${sockets[@]}"; do tmux -L "$s" kill-server 2>/dev/null || true; done
}
trap 'stop_servers; rm -rf "$work"' EXIT
export TERM=xterm
failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

# Plays the transcript into a fresh 80 x 24 pane as it stands (no line-end translation), then
# asks the pane for its cursor's place: tmux answers only once it has taken every byte before
# the question, so the screen read after the answer is the whole transcript's. Writes the rows
# and "cursor ROW COLUMN" to $2, as the driver's screen step does.
replay() {
  local transcript=$1 out=$2 socket="pty-test-$$-${#sockets[@]}"
  sockets+=("$socket")
  rm -f "$work/answer"
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 24 \
    "stty raw -echo; cat '$transcript'; printf '\\033[6n'; IFS= read -r -d R a; printf '%s' \"\$a\" > '$work/answer.part'; mv '$work/answer.part' '$work/answer'; sleep 3600"
  for _ in $(seq 1 400); do
    [ -e "$work/answer" ] && break
    sleep 0.02
  done
  [ -e "$work/answer" ] || { echo "tmux did not answer" >&2; exit 1; }
  tmux -L "$socket" capture-pane -p > "$out"
  # The rows without their trailing blanks, and the position tmux answered: ESC [ ROW ; COLUMN
  sed -i 's/ *$//' "$out"
  local answer
  answer=$(tr -d '\033[' < "$work/answer")
  echo "cursor ${answer%;*} ${answer#*;}" >> "$out"
  tmux -L "$socket" kill-server
}

# ---- A table of controls --------------------------------------------------------------------
# Each case's bytes (printf %b), written with no line-end translation, then "@" where the
# cursor stands and END at the foot of the screen, which the driver waits for.
fill=$(printf 'line%02d\\n' $(seq 1 24))
eighty=$(printf '%080d' 0 | tr 0 x)
cases=(
  "plain text\\r\\nsecond line"
  "$eighty$eighty+wrapped past the last column twice"
  "${eighty}\\r\\nthe last column written, then CR LF: no blank row"
  "${eighty}\\bZ backspace with the wrap pending"
  "${eighty}\\033[K the line's end erased with the wrap pending"
  "\\033[5;10Hab\\033[2;3Hcd\\033[H\\033[24;80Hz"
  "\\033[10;10Hq\\033[2A\\033[3Cx\\033[B\\033[5Dy\\033[Gz\\033[5dw\\033[3Ev\\033[2Fu\\033[12\`t"
  "${fill}\\033[3;5H\\033[K\\033[4;5H\\033[1K\\033[5;5H\\033[2K\\033[20;3H\\033[J\\033[2;3H\\033[1J"
  "${fill}\\033[12;3H\\033[2J"
  "abcdefgh\\033[1;3H\\033[2@XY\\r\\nabcdefgh\\033[2;2H\\033[3P\\r\\nabcdefgh\\033[3;2H\\033[3X"
  "abcdefgh\\033[1;3H\\033[4hZZ\\033[4lQ"
  "a\\033[5bB\\033[3b"
  "${fill}\\033[5;10r\\033[10;1H\\n\\n\\033[5;1H\\033M\\033M\\033[7;1H\\033[2L\\033[8;1H\\033[1M\\033[r"
  "${fill}\\033[2S\\033[1T\\033[3;20r\\033[2S\\033[r"
  "${fill}${fill}more lines than the screen holds"
  "main screen\\033[?1049halternate screen\\033[?1049l back"
  "main\\033[?1049h\\033[5;5Halternate\\033[?1049l"
  "a\\tb\\tc\\bX\\tdd\\033[Ze"
  "\\033(0lqqk\\r\\nx  x\\r\\nmqqj\\033(B x\\016\\017"
  "\\033)0\\016lqk\\017 shifted"
  "►é€ and ─ ✓"
  "\\033[3;3Hone\\x1b7\\033[10;10Htwo\\x1b8three\\033[12;1Hfour\\033[s\\033[1;1H\\033[ufive"
  "\\033[?7l${eighty}no wrap\\033[?7h"
  "\\033]0;a title\\007text after the title\\033]2;another\\033\\\\ and more"
  "\\033[1;31mred\\033[0m \\033[7mreverse\\033(B\\033[m plain"
  "\\033[2;3Habc\\033[!pafter the soft reset"
  "${fill}\\033[24;1H\\033[2;22r\\033[22;1H\\n\\n\\033[r\\033[24;1H\\n"
)
n=0
for bytes in "${cases[@]}"; do
  n=$((n + 1))
  printf 'start\nexpect END\nsettle\nscreen %s\n' "$work/model-$n" > "$work/script-$n"
  if ! "$driver" --limit 10 --transcript "$work/transcript-$n" "$work/script-$n" -- bash -c \
    'stty -opost; printf "%b@\033[24;76HEND" "$1"; read -r _' case "$bytes" 2>"$work/err-$n"; then
    fail "case $n: the driver failed: $(cat "$work/err-$n")"
    continue
  fi
  replay "$work/transcript-$n" "$work/tmux-$n"
  diff -u "$work/tmux-$n" "$work/model-$n" > "$work/diff-$n" ||
    fail "case $n ($bytes): the driver's screen (+) differs from tmux's (-):
$(cat "$work/diff-$n")"
done

# ---- Whole sessions ---------------------------------------------------------------------------
# The browser on the sample database: the list scrolled and a record gone to, a form with a
# field typed into, a prompt; the sqlite3 shell with more rows than the screen holds and a statement typed.
examples="$(cd "$(dirname "$0")/.." && pwd)/examples"
mkdir "$work/db"
cp "$examples/PEOPLE.HDR" "$examples/PEOPLE.DTA" "$examples/PEOPLE.INX" "$work/db/"
cat > "$work/browser-script" <<EOF
start
expect PEOPLE: 40 records
settle
send \\e[B\\e[B\\e[6~\\e[Bg30\\r\\r
expect Record 30 of PEOPLE
settle
send \\x7f\\x7fzz\\tA
expect Harrowmezz
cursor CITY
settle
send \\e
expect record 30 unchanged
settle
send g3
expect Go to record: 3
settle
screen $work/model-browser
EOF
(cd "$work/db" && "$driver" --limit 10 --transcript "$work/transcript-browser" "$work/browser-script" -- \
  "$vellumo" PEOPLE) 2>"$work/err-browser" ||
  fail "the browser session failed: $(cat "$work/err-browser")"
replay "$work/transcript-browser" "$work/tmux-browser"
diff -u "$work/tmux-browser" "$work/model-browser" > "$work/diff-browser" ||
  fail "the browser: the driver's screen (+) differs from tmux's (-):
$(cat "$work/diff-browser")"

if command -v sqlite3 >/dev/null; then
  sqlite3 "$work/t.db" 'CREATE TABLE t(n INTEGER, s TEXT);' \
    "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 30)
     INSERT INTO t SELECT n, printf('row %02d', n) FROM c;"
  cat > "$work/sqlite-script" <<EOF
start
expect row 30
cursor-row sqlite>
settle
send UPDATE t SET s = 'changed' WHERE n = 3;
cursor-row sqlite> UPDATE t SET s = 'changed' WHERE n = 3;
settle
send \\r
cursor-row sqlite>
settle
send SELECT s FROM t WHERE n = 3;\\r
expect changed
cursor-row sqlite>
settle
screen $work/model-sqlite
EOF
  HOME="$work" "$driver" --limit 10 --transcript "$work/transcript-sqlite" "$work/sqlite-script" -- \
    sqlite3 -cmd 'SELECT * FROM t;' "$work/t.db" 2>"$work/err-sqlite" ||
    fail "the sqlite3 session failed: $(cat "$work/err-sqlite")"
  replay "$work/transcript-sqlite" "$work/tmux-sqlite"
  diff -u "$work/tmux-sqlite" "$work/model-sqlite" > "$work/diff-sqlite" ||
    fail "sqlite3: the driver's screen (+) differs from tmux's (-):
$(cat "$work/diff-sqlite")"
else
  echo "note: no sqlite3: its session is left out"
fi

# ---- Waits ------------------------------------------------------------------------------------
# The text stands while the program still works (asleep), and while it waits with a time
# limit (select with a timeout): neither is the settled screen.
printf 'start\nexpect ready\nsettle\nscreen %s\n' "$work/asleep" > "$work/wait-script"
"$driver" "$work/wait-script" -- bash -c 'printf ready; sleep 0.3; printf " more"; read -r _' ||
  fail "a program that sleeps after the text: the driver failed"
grep -q '^ready more$' "$work/asleep" || fail "settled before the program waited: $(cat "$work/asleep")"
sed -i "s|$work/asleep|$work/timed|" "$work/wait-script"
"$driver" "$work/wait-script" -- python3 -c '
import os, select
os.write(1, b"ready")
select.select([0], [], [], 0.3)
os.write(1, b" more")
os.read(0, 1)' || fail "a program that waits with a time limit: the driver failed"
grep -q '^ready more$' "$work/timed" || fail "settled in a wait with a time limit: $(cat "$work/timed")"

# Failures: a text that never shows, a program that ends early or with another status, a
# script that settles expecting nothing.
check_failure() {
  local what=$1 script=$2 said=$3
  shift 3
  status=0
  printf "$script" > "$work/failing"
  "$driver" --limit 1 "$work/failing" -- "$@" > /dev/null 2> "$work/failing-err" || status=$?
  [ "$status" = 1 ] || fail "$what: status $status, not 1"
  grep -q "$said" "$work/failing-err" || fail "$what: said $(cat "$work/failing-err")"
}
check_failure "a text that never shows" 'start\nexpect never\nsettle\n' \
  'waited in vain for "never"; the screen:' bash -c 'printf shown; read -r _'
grep -q '^|shown$' "$work/failing-err" || fail "the failure does not show the screen"
check_failure "a program that ends early" 'start\nexpect never\nsettle\n' \
  'the program ended while awaiting "never"' bash -c 'printf shown'
check_failure "another status" 'start\nexpect shown\nsettle\nsend x\nend\n' \
  'the program ended with status 3' bash -c 'printf shown; read -r -n 1 _; exit 3'
check_failure "settle expecting nothing" 'start\nsend x\nsettle\n' \
  'script line 3: settle expects no text to show' true

[ "$failures" = 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "the driver's screen is tmux's in $n cases and 2 sessions; its waits hold"
