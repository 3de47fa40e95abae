#include "platform/ncurses_terminal.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/stop_signals.h"

// Last: <term.h> defines capability names such as `lines` and `columns` as macros.
#include <curses.h>
#include <term.h>

// Why the last screen stays visible: ncurses sends the terminal's enter_ca_mode (smcup) on the
// first refresh after newterm() and after every endwin(), which switches to the alternate
// screen, and exit_ca_mode (rmcup) in endwin(), which switches back and so would hide whatever
// was drawn there. Clearing the two capabilities through <term.h> does not help: ncurses 6
// sends them from a copy of the terminal description of its own. So after each such refresh
// this adapter sends exit_ca_mode itself and repaints everything on the normal screen. The
// exit_ca_mode of endwin() then finds the normal screen already showing and changes nothing
// that is seen. release() is that endwin(), followed by moving the tty's cursor to the image's
// cursor, so a shell prompt or the next program's output starts right below the last line
// written.

namespace vellumo::platform {

namespace {

constexpr int ESCAPE_DELAY_MS = 25;  // a lone Escape is told from a key's sequence this fast

// The glyphs need a character set that has them. A locale that names none (the C locale)
// gets UTF-8, which every terminal that can show them speaks. Only LC_CTYPE is set: the
// number texts must not follow the user's decimal comma.
void useUtf8Characters() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

std::string* tputsSink = nullptr;
int appendToSink(int c) {
  tputsSink->push_back(static_cast<char>(c));
  return c;
}

// The bytes that tputs sends for a capability (none when the terminal lacks it).
std::string capabilityBytes(const char* sequence) {
  std::string bytes;
  if (sequence == nullptr) return bytes;
  tputsSink = &bytes;
  tputs(sequence, 1, appendToSink);
  tputsSink = nullptr;
  return bytes;
}

// Written after endwin(), when ncurses has flushed all of its own output.
void writeCapability(const char* sequence) {
  const std::string bytes = capabilityBytes(sequence);
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t done = ::write(STDOUT_FILENO, p, left);
    if (done < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += done;
    left -= static_cast<size_t>(done);
  }
}

}  // namespace

NcursesTerminal::NcursesTerminal() {
  useUtf8Characters();
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    const char* type = std::getenv("TERM");
    std::fprintf(stderr, "vellumo-sort: cannot use the terminal type \"%s\"\n", type ? type : "");
    std::exit(1);
  }
  taken_ = true;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(ESCAPE_DELAY_MS);
  // The cursor is hidden, so where ncurses leaves it while drawing does not matter.
  leaveok(stdscr, TRUE);
  curs_set(0);
  // What endwin() would undo, for a stop signal that leaves no time for it.
  setRestoreSequence(capabilityBytes(keypad_local) + capabilityBytes(cursor_normal));

  lines_ = LINES;
  columns_ = COLS;
  refreshOnNormalScreen();

  startWidth_ = COLS >= 80 ? 80 : 40;
  last_.width = startWidth_;
  for (auto& row : last_.rows) row.assign(static_cast<size_t>(startWidth_), ' ');
}

NcursesTerminal::~NcursesTerminal() { release(); }

void NcursesTerminal::show(const ScreenImage& image) {
  last_ = image;
  if (!taken_) {
    takeBack();
    return;
  }
  paintRows(false);
  refreshAndFollowSize();
}

void NcursesTerminal::takeBack() {
  if (taken_) return;
  taken_ = true;
  // The first refresh after endwin() puts the tty modes, keypad mode and hidden cursor back.
  paintRows(true);
  refreshOnNormalScreen();
  refreshAndFollowSize();
}

void NcursesTerminal::refreshOnNormalScreen() {
  wrefresh(stdscr);
  writeCapability(exit_ca_mode);
  clearok(curscr, TRUE);
  wrefresh(stdscr);
}

void NcursesTerminal::repaint() {
  if (!taken_) return;
  clearok(curscr, TRUE);
  paintRows(true);
  refreshAndFollowSize();
}

void NcursesTerminal::release() {
  if (!taken_) return;
  taken_ = false;
  endwin();
  // endwin() leaves the cursor at the bottom-left corner of the terminal.
  const int row = std::clamp(last_.cursorRow, 1, std::max(lines_, 1));
  const int column = std::clamp(last_.cursorColumn, 1, std::max(columns_, 1));
  if (cursor_address != nullptr) writeCapability(tiparm(cursor_address, row - 1, column - 1));
}

void NcursesTerminal::paintRows(bool everything) {
  const int rows = std::min(SCREEN_ROWS, LINES);
  std::vector<cchar_t> cells;
  for (int r = 0; r < rows; ++r) {
    const std::string& row = last_.rows[static_cast<size_t>(r)];
    std::string& painted = painted_.rows[static_cast<size_t>(r)];
    if (!everything && row == painted) continue;
    const int n = std::min(static_cast<int>(row.size()), COLS);
    cells.assign(static_cast<size_t>(n), cchar_t{});
    for (int c = 0; c < n; ++c) {
      const wchar_t glyph[2] = {static_cast<wchar_t>(cp437ToUnicode(
                                    static_cast<unsigned char>(row[static_cast<size_t>(c)]))),
                                L'\0'};
      setcchar(&cells[static_cast<size_t>(c)], glyph, A_NORMAL, 0, nullptr);
    }
    if (n > 0) mvwadd_wchnstr(stdscr, r, 0, cells.data(), n);
    // A narrower image (40 columns after 80) leaves nothing of the wider one beside it.
    if (n < COLS) {
      wmove(stdscr, r, n);
      wclrtoeol(stdscr);
    }
    painted = row;
  }
}

// ncurses learns of a new terminal size inside a refresh. When the size changed, the tty has
// moved or dropped what it showed, so everything is painted again at once.
void NcursesTerminal::refreshAndFollowSize() {
  wrefresh(stdscr);
  if (LINES == lines_ && COLS == columns_) return;
  lines_ = LINES;
  columns_ = COLS;
  clearok(curscr, TRUE);
  paintRows(true);
  wrefresh(stdscr);
}

}  // namespace vellumo::platform
