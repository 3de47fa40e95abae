/*
 * Takes the window size from the kernel and the clear sequence from terminfo, once standard output
 * proves a terminal.
 */
#include "platform/window.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace vellumo::platform {

bool windowSize(int& rowCount, int& columnCount) {
  winsize size{};
  if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 ||
      size.ws_row == 0 || size.ws_col == 0)
    return false;
  rowCount = size.ws_row;
  columnCount = size.ws_col;
  return true;
}

void clearWindow() {
  if (!isatty(STDOUT_FILENO)) return;
  const char* type = std::getenv("TERM");
  int status = 0;
  // With a null status pointer, setupterm() would print an error and exit on an unknown TERM.
  if (type == nullptr || *type == '\0' || setupterm(type, STDOUT_FILENO, &status) != OK) return;
  const char* sequence = tigetstr("clear");
  std::fflush(stdout);
  // Null means the terminal lacks the capability, -1 that it is no string capability.
  if (sequence != nullptr && sequence != reinterpret_cast<char*>(-1)) putp(sequence);
  std::fflush(stdout);
  del_curterm(cur_term);
}

}  // namespace vellumo::platform
