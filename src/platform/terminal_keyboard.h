// The Keyboard read from the terminal that NcursesTerminal has taken. It blocks in poll() until
// a byte or a change of the terminal's size arrives, decodes the bytes into the module's keys
// by the grammar of the terminal's sequences (KeyDecoder), and hands out no key while the
// window is too small for the screen: what is typed meanwhile waits. A terminal that goes away
// while a key is awaited is treated as a hang-up (SIGHUP).
#pragma once

#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/ncurses_terminal.h"

namespace vellumo::platform {

class TerminalKeyboard : public Keyboard {
 public:
  explicit TerminalKeyboard(NcursesTerminal& terminal) : terminal_(terminal) {}
  // See KeyDecoder::takeCharacters.
  void takeCharacters(bool on) { decoder_.takeCharacters(on); }
  Key next() override;
  // A key decoded, a sequence begun or a byte readable on standard input, while the screen
  // shows (while it does not, what is typed waits).
  bool keyWaiting() override;

 private:
  NcursesTerminal& terminal_;
  KeyDecoder decoder_;
};

}  // namespace vellumo::platform
