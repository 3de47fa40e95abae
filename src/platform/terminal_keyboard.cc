#include "platform/terminal_keyboard.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

// Last: <curses.h> defines KEY_BACKSPACE and KEY_ENTER as macros, which would hide the
// module's constants of those names.
#include <curses.h>

namespace vellumo::platform {

namespace {

constexpr uint32_t CURSES_BACKSPACE = KEY_BACKSPACE;
constexpr uint32_t CURSES_ENTER = KEY_ENTER;
#undef KEY_BACKSPACE
#undef KEY_ENTER

constexpr unsigned char SCAN_SHIFT_TAB = 15;
constexpr unsigned char SCAN_F11 = 133;
constexpr unsigned char SCAN_F12 = 134;
constexpr char DELETE_CHARACTER = 127;
constexpr int FUNCTION_KEYS = 10;  // F1 to F10 have consecutive scan codes

Key unknownKey() { return Key(2, '\0'); }

Key translateKeyCode(uint32_t code) {
  if (code >= static_cast<uint32_t>(KEY_F(1)) &&
      code < static_cast<uint32_t>(KEY_F(1 + FUNCTION_KEYS)))
    return extendedKey(static_cast<unsigned char>(SCAN_F1 + (code - KEY_F(1))));
  if (code == CURSES_BACKSPACE) return Key(1, KEY_BACKSPACE);
  if (code == CURSES_ENTER) return Key(1, KEY_ENTER);
  switch (code) {
    case KEY_LEFT:
      return extendedKey(SCAN_LEFT);
    case KEY_RIGHT:
      return extendedKey(SCAN_RIGHT);
    case KEY_UP:
      return extendedKey(SCAN_UP);
    case KEY_DOWN:
      return extendedKey(SCAN_DOWN);
    case KEY_HOME:
    case KEY_A1:  // the keypad's upper left, its Home
      return extendedKey(SCAN_HOME);
    case KEY_END:
    case KEY_C1:
      return extendedKey(SCAN_END);
    case KEY_PPAGE:
    case KEY_A3:
      return extendedKey(SCAN_PAGE_UP);
    case KEY_NPAGE:
    case KEY_C3:
      return extendedKey(SCAN_PAGE_DOWN);
    case KEY_IC:
      return extendedKey(SCAN_INSERT);
    case KEY_DC:
      return extendedKey(SCAN_DELETE);
    case KEY_BTAB:
      return extendedKey(SCAN_SHIFT_TAB);
    case KEY_F(11):
      return extendedKey(SCAN_F11);
    case KEY_F(12):
      return extendedKey(SCAN_F12);
    default:
      return unknownKey();
  }
}

// Blocks until standard input has something to read. A hung-up terminal can never deliver a
// key, so it ends the run the way a hang-up signal does.
void awaitInput() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, -1) < 0) return;
  if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) {
    ::raise(SIGHUP);
    ::_exit(128 + SIGHUP);
  }
}

}  // namespace

Key translateKey(bool isKeyCode, uint32_t code) {
  if (isKeyCode) return translateKeyCode(code);
  if (code == static_cast<uint32_t>(DELETE_CHARACTER) ||
      code == static_cast<uint32_t>(KEY_BACKSPACE))
    return Key(1, KEY_BACKSPACE);
  if (code == 0 || code > 127) return unknownKey();
  return Key(1, static_cast<char>(code));
}

Key TerminalKeyboard::next() {
  terminal_.takeBack();
  for (;;) {
    wint_t code = 0;
    const int result = wget_wch(stdscr, &code);
    if (result == ERR) {
      awaitInput();
      continue;
    }
    if (result == KEY_CODE_YES && code == KEY_RESIZE) {
      terminal_.repaint();
      continue;
    }
    return translateKey(result == KEY_CODE_YES, static_cast<uint32_t>(code));
  }
}

}  // namespace vellumo::platform
