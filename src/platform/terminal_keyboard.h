// The Keyboard read through ncursesw from the terminal that NcursesTerminal has taken. It
// blocks in read() until a key arrives, repaints the screen when the terminal is resized, and
// hands the module keys in their (0, scan code) form. A terminal that goes away while a key
// is awaited is treated as a hang-up (SIGHUP).
#pragma once

#include <cstdint>

#include "platform/keyboard.h"
#include "platform/ncurses_terminal.h"

namespace vellumo::platform {

class TerminalKeyboard : public Keyboard {
 public:
  explicit TerminalKeyboard(NcursesTerminal& terminal) : terminal_(terminal) {}
  Key next() override;

 private:
  NcursesTerminal& terminal_;
};

// One result of ncurses' wget_wch as the module's key: `isKeyCode` when it returned
// KEY_CODE_YES (`code` is then a KEY_ constant), else `code` is the character typed.
// Backspace (127, 8 or the backspace key) is 8, Enter 13; the arrows, Home, End, Page Up,
// Page Down, Insert, Delete and F1 to F12 are a zero character and their scan code. Anything
// else, including every character outside ASCII, is the key 0, 0, which no range accepts.
Key translateKey(bool isKeyCode, uint32_t code);

}  // namespace vellumo::platform
