#include "platform/ncurses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/stop_signals.h"

// GCC says so by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define VELLUMO_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELLUMO_LEAK_CHECK 1
#endif
#endif
#if defined(VELLUMO_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

// Last: <term.h> defines capability names such as `lines` and `columns` as macros.
#include <curses.h>
#include <term.h>

// Why the last screen stays visible: ncurses sends the terminal's enter_ca_mode (smcup), which
// switches to the alternate screen, with the rest of its start-up sequence after newterm(),
// and again on the first refresh after every endwin(); it sends exit_ca_mode (rmcup) in
// endwin(), which switches back and so would hide whatever was drawn there. Clearing the two
// capabilities through <term.h> does not help: ncurses 6 sends them from a copy of the
// terminal description of its own. So this adapter sends exit_ca_mode itself once ncurses has
// sent smcup: at the start, after curs_set() has flushed the start-up sequence, before
// anything is painted, so the first screen is painted once, on the normal screen; after an
// endwin(), after the first refresh, which is then painted again. The exit_ca_mode of endwin()
// then finds the normal screen already showing and changes nothing that is seen. release() is
// that endwin(), followed by moving the tty's cursor to the start of the line below what was
// shown, so a shell prompt or the next program's output starts on a line of its own. A stop
// signal leaves no time for endwin(): the handler writes the bytes that updateSignalExit()
// keeps ready after every paint.
//
// The window's size is followed through SIGWINCH, caught here before ncurses starts (ncurses
// then leaves the signal alone): the handler writes a byte to a pipe, which wakes the keyboard's
// wait, and sets a flag that the next show() looks at while the module works without waiting.

namespace vellumo::platform {

namespace {

int resizePipe[2] = {-1, -1};
std::atomic<bool> windowChanged{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onWindowChange(int) {
  const int savedErrno = errno;
  windowChanged.store(true);
  const char byte = 0;
  // A full pipe already wakes the reader.
  if (::write(resizePipe[1], &byte, 1) < 0) {
  }
  errno = savedErrno;
}

// SA_RESTART: the disk's reads and writes, which never expect EINTR, go on through a resize.
void watchWindowSize() {
  if (resizePipe[0] >= 0) return;
  if (::pipe2(resizePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    resizePipe[0] = resizePipe[1] = -1;
    return;
  }
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onWindowChange;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
}

bool isBlank(unsigned char code) { return code == ' ' || code == 0 || code == 255; }

bool rowIsBlank(const std::string& row) {
  for (char c : row)
    if (!isBlank(static_cast<unsigned char>(c))) return false;
  return true;
}

void writeBytes(const std::string& bytes) {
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

// Written when ncurses has flushed all of its own output.
void writeCapability(const char* sequence) { writeBytes(capabilityBytes(sequence)); }

const char* const WHAT_TO_DO = "; set TERM to your terminal's type (for example xterm)";

std::string noDescription(const char* type) {
  return std::string("cannot use the terminal type \"") + type +
         "\": no description of it is installed" + WHAT_TO_DO;
}

std::string cannotAddress(const char* type) {
  return std::string("cannot use the terminal type \"") + type + "\": it cannot move the cursor" +
         WHAT_TO_DO;
}

// Of the description now loaded.
bool canAddressTheCursor() {
  const char* address = tigetstr("cup");
  return address != nullptr && address != reinterpret_cast<char*>(-1) && tigetflag("hc") <= 0;
}

}  // namespace

std::vector<std::string> sizeNotice(int windowColumns, int windowRows, int width,
                                    const std::string& program) {
  const std::string text = "This window is " + std::to_string(windowColumns) + "x" +
                           std::to_string(windowRows) + "; " + program + " needs " +
                           std::to_string(width) + "x" + std::to_string(LEAST_ROWS) +
                           " or more. Make the window larger to go on.";
  const size_t wide = static_cast<size_t>(std::max(windowColumns, 1));
  std::vector<std::string> out;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() > wide) {
      out.push_back(line);
      line.clear();
    }
    while (word.size() > wide) {
      out.push_back(word.substr(0, wide));
      word.erase(0, wide);
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

bool haveTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

std::string terminalProblem() {
  if (!haveTerminal()) return "standard input and output must be a terminal";
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0')
    return "TERM is not set; set it to your terminal's type (for example xterm)";
  int status = 0;
  if (setupterm(type, STDOUT_FILENO, &status) != OK) return noDescription(type);
  const bool usable = canAddressTheCursor();
  del_curterm(cur_term);
  return usable ? "" : cannotAddress(type);
}

std::string NcursesTerminal::start() {
  if (screen_ != nullptr) return {};
  // What needs no terminal description is told first, so that the description is read once,
  // by ncurses itself.
  if (!haveTerminal() || std::getenv("TERM") == nullptr || *std::getenv("TERM") == '\0')
    return terminalProblem();
  useUtf8Characters();
  watchWindowSize();
  {
#if defined(VELLUMO_LEAK_CHECK)
    // A newterm() that fails keeps the screen it began to allocate, which only ends with the
    // process; the leak check is told to leave it to ncurses.
    __lsan::ScopedDisabler ncursesKeepsAFailedScreen;
#endif
    screen_ = newterm(nullptr, stdout, stdin);
  }
  if (screen_ == nullptr) {
    // ncurses refuses a type it has no description of and a hard-copy one alike; reading the
    // description again tells which.
    const std::string problem = terminalProblem();
    return problem.empty() ? noDescription(std::getenv("TERM")) : problem;
  }
  if (!canAddressTheCursor()) {
    // newterm() has set modes of its own and sent nothing yet: the modes go back, and the
    // screen goes without a refresh, so the tty is as it was.
    reset_shell_mode();
    delscreen(screen_);
    screen_ = nullptr;
    return cannotAddress(std::getenv("TERM"));
  }
  taken_ = true;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // ncurses would cut a refresh short while input waits, and the keyboard leaves keys waiting
  // on purpose while the notice shows: every refresh is carried out whole.
  typeahead(-1);
  // The keys are read and decoded by the keyboard, not by ncurses; the keypad is left in the
  // mode the user had, so its keys send what they show wherever that mode is numeric.
  // The cursor is hidden, so where ncurses leaves it while drawing does not matter.
  leaveok(stdscr, TRUE);
  // Hiding the cursor flushes what ncurses has to send first, smcup with it; without the
  // capability to hide it, nothing is flushed, and the first refresh sends smcup instead.
  if (curs_set(0) != ERR)
    writeCapability(exit_ca_mode);
  else
    refreshOnNormalScreen();

  startWidth_ = COLS >= 80 ? 80 : 40;
  last_.width = startWidth_;
  for (auto& row : last_.rows) row.assign(static_cast<size_t>(startWidth_), ' ');
  updateSignalExit();
  return {};
}

NcursesTerminal::~NcursesTerminal() {
  release();
  // The screen stays allocated: its last endwin() has left the tty as it was, and a process
  // ends with it.
}

void NcursesTerminal::show(const ScreenImage& image) {
  last_ = image;
  if (!taken_ || keysOnly_) {
    // Taken for keys only, the tty still shows another program's screen and ncurses has not
    // refreshed since its endwin(): the image is painted as after a release.
    taken_ = false;
    keysOnly_ = false;
    takeBack();
    return;
  }
  if (windowChanged.load()) {
    followSize();
    return;
  }
  paint(false);
  placeCursor();
  wrefresh(stdscr);
  updateSignalExit();
}

void NcursesTerminal::placeCursor() {
  const int first = firstRowShown();
  const bool shown = last_.cursorShown && first >= 0;
  if (shown != cursorShown_) {
    curs_set(shown ? 1 : 0);
    leaveok(stdscr, shown ? FALSE : TRUE);
    cursorShown_ = shown;
  }
  if (shown) wmove(stdscr, last_.cursorRow - 1 - first, last_.cursorColumn - 1);
}

void NcursesTerminal::takeBack() {
  if (taken_ || screen_ == nullptr) return;
  taken_ = true;
  takeWindowSize();
  // The first refresh after endwin() puts the tty modes and the hidden cursor back.
  cursorShown_ = false;
  paint(true);
  placeCursor();
  refreshOnNormalScreen();
  writeBytes(pastesOn_);
  updateSignalExit();
}

void NcursesTerminal::takeKeysOnly() {
  if (taken_ || screen_ == nullptr) return;
  // The raw modes without a refresh, which would paint the image over what the tty shows.
  reset_prog_mode();
  taken_ = true;
  keysOnly_ = true;
  writeBytes(pastesOn_);
  // A stop signal now leaves the other program's screen as it is, the cursor shown.
  signalExit_ = pastesOff_ + capabilityBytes(cursor_normal);
  setRestoreSequence(signalExit_);
}

void NcursesTerminal::askForPastes() {
  if (screen_ == nullptr || !pastesOn_.empty()) return;
  const char* address = cursor_address;
  if (address == nullptr || std::strncmp(address, "\x1b[", 2) != 0) return;
  pastesOn_ = "\x1b[?2004h";
  pastesOff_ = "\x1b[?2004l";
  if (!taken_) return;
  writeBytes(pastesOn_);
  updateSignalExit();
}

void NcursesTerminal::refreshOnNormalScreen() {
  wrefresh(stdscr);
  writeCapability(exit_ca_mode);
  clearok(curscr, TRUE);
  wrefresh(stdscr);
}

bool NcursesTerminal::showsScreen() const { return firstRowShown() >= 0; }

int NcursesTerminal::resizeSignal() const { return resizePipe[0]; }

void NcursesTerminal::takeWindowSize() {
  windowChanged.store(false);
  char drained[64];
  while (resizePipe[0] >= 0 && ::read(resizePipe[0], drained, sizeof drained) > 0) {
  }
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resize_term(size.ws_row, size.ws_col);
    sizeChanged_ = true;
  }
}

WindowSize NcursesTerminal::windowSize() const {
  if (screen_ == nullptr) return {};
  return {COLS, LINES};
}

bool NcursesTerminal::takeSizeChange() {
  const bool changed = sizeChanged_;
  sizeChanged_ = false;
  return changed;
}

void NcursesTerminal::followSize() {
  takeWindowSize();
  if (!taken_ || keysOnly_) return;
  // The tty has moved or dropped what it showed, so everything is painted again.
  clearok(curscr, TRUE);
  paint(true);
  placeCursor();
  wrefresh(stdscr);
  updateSignalExit();
}

int NcursesTerminal::firstRowShown() const {
  if (COLS < last_.columnsNeeded() || LINES < LEAST_ROWS) return -1;
  return std::max(static_cast<int>(last_.rows.size()) - LINES, 0);
}

void NcursesTerminal::paint(bool everything) {
  const int first = firstRowShown();
  if (first < 0) {
    // The width needed changes when the module switches between 40 and 80 columns.
    std::vector<std::string> notice = sizeNotice(COLS, LINES, last_.columnsNeeded(), program_);
    if (notice == notice_ && !everything) return;
    notice_ = std::move(notice);
    werase(stdscr);
    for (int r = 0; r < LINES && r < static_cast<int>(notice_.size()); ++r)
      mvwaddnstr(stdscr, r, 0, notice_[static_cast<size_t>(r)].c_str(), COLS);
    for (auto& row : painted_.rows) row.clear();
    return;
  }
  // An image of another height (the browser's, laid out for a window of another size) leaves
  // nothing of the one before below it.
  if (painted_.rows.size() != last_.rows.size()) {
    painted_.rows.assign(last_.rows.size(), std::string());
    everything = true;
  }
  if (!notice_.empty() || everything) {
    notice_.clear();
    everything = true;
    werase(stdscr);
  }
  const auto othersOn = [](const ScreenImage& image, int row) {
    std::vector<ScreenImage::OtherCharacter> on;
    for (const ScreenImage::OtherCharacter& other : image.otherCharacters)
      if (other.row == row) on.push_back(other);
    return on;
  };
  std::vector<cchar_t> cells;
  const int rowCount = static_cast<int>(last_.rows.size());
  for (int r = first; r < rowCount; ++r) {
    const std::string& row = last_.rows[static_cast<size_t>(r)];
    std::string& painted = painted_.rows[static_cast<size_t>(r)];
    const std::vector<ScreenImage::OtherCharacter> others = othersOn(last_, r + 1);
    if (!everything && row == painted && others == othersOn(painted_, r + 1)) continue;
    const int line = r - first;
    int n = std::min(static_cast<int>(row.size()), COLS);
    // The window's row holds only blanks on a first paint (the row was never painted: the
    // notice, which the rows are painted over, clears every row's record but always leads to
    // a paint of everything) and after the erase of a paint of everything: its trailing
    // blanks are there already, and adding them would cost ncurses a cell each to compare.
    const bool blankBefore = everything || painted.empty();
    if (blankBefore)
      while (n > 0 &&
             glyphs_[static_cast<unsigned char>(row[static_cast<size_t>(n - 1)])].character == U' ')
        --n;
    cells.assign(static_cast<size_t>(n), cchar_t{});
    for (int c = 0; c < n; ++c) {
      const auto code = static_cast<unsigned char>(row[static_cast<size_t>(c)]);
      const wchar_t glyph[2] = {static_cast<wchar_t>(glyphs_[code].character), L'\0'};
      setcchar(&cells[static_cast<size_t>(c)], glyph, A_NORMAL, 0, nullptr);
    }
    for (const ScreenImage::OtherCharacter& other : others) {
      if (other.column < 1 || other.column > n) continue;
      const wchar_t character[2] = {static_cast<wchar_t>(other.character), L'\0'};
      setcchar(&cells[static_cast<size_t>(other.column - 1)], character, A_NORMAL, 0, nullptr);
    }
    if (n > 0) mvwadd_wchnstr(stdscr, line, 0, cells.data(), n);
    // A narrower image (40 columns after 80) leaves nothing of the wider one beside it.
    if (!blankBefore && n < COLS) {
      wmove(stdscr, line, n);
      wclrtoeol(stdscr);
    }
    painted = row;
  }
  painted_.otherCharacters = last_.otherCharacters;
}

int exitLine(const ScreenImage& image, int firstRow) {
  int lastShown = 0;
  for (int r = static_cast<int>(image.rows.size()); r > firstRow; --r) {
    if (!rowIsBlank(image.rows[static_cast<size_t>(r - 1)])) {
      lastShown = r - firstRow;
      break;
    }
  }
  const int cursor = image.cursorRow - firstRow + (image.cursorColumn > 1 ? 1 : 0);
  return std::max({cursor, lastShown + 1, 1});
}

std::string NcursesTerminal::moveBelowBytes() const {
  const int line = exitLine(last_, std::max(firstRowShown(), 0));
  const int windowRows = std::max(static_cast<int>(LINES), 1);
  std::string bytes =
      cursor_address ? capabilityBytes(tiparm(cursor_address, std::min(line, windowRows) - 1, 0))
                     : "";
  // The shell's own line endings are back by then: a line feed at the last row scrolls.
  if (line > windowRows) bytes += "\r\n";
  return bytes;
}

void NcursesTerminal::updateSignalExit() {
  std::string bytes = pastesOff_ + capabilityBytes(cursor_normal);
  if (!notice_.empty()) {
    // The notice asks for what the ended module can no longer use.
    bytes += capabilityBytes(clear_screen);
  } else {
    bytes += moveBelowBytes();
  }
  if (bytes == signalExit_) return;
  signalExit_ = bytes;
  setRestoreSequence(bytes);
}

void NcursesTerminal::release() {
  if (!taken_) return;
  taken_ = false;
  if (keysOnly_) {
    // Nothing was painted since the last endwin(): only the modes go back.
    keysOnly_ = false;
    reset_shell_mode();
    writeBytes(pastesOff_);
    return;
  }
  if (notice_.empty()) {
    const std::string below = moveBelowBytes();
    endwin();
    writeBytes(below + pastesOff_);
    return;
  }
  endwin();
  writeBytes(pastesOff_);
  // The terminal wraps rows that are wider than the window; the rows end where their text
  // does.
  std::string text = capabilityBytes(clear_screen);
  int first = 0;
  const int rowCount = static_cast<int>(last_.rows.size());
  while (first < rowCount && rowIsBlank(last_.rows[static_cast<size_t>(first)])) ++first;
  int last = rowCount;
  while (last > first && rowIsBlank(last_.rows[static_cast<size_t>(last - 1)])) --last;
  for (int r = first; r < last; ++r) {
    std::string row = last_.rows[static_cast<size_t>(r)];
    while (!row.empty() && isBlank(static_cast<unsigned char>(row.back()))) row.pop_back();
    for (char c : row) {
      const Glyph& glyph = glyphs_[static_cast<unsigned char>(c)];
      text.append(glyph.utf8.data(), glyph.utf8Length);
    }
    text += "\r\n";
  }
  writeBytes(text);
}

}  // namespace vellumo::platform
