// The Keyboard read from the terminal that NcursesTerminal has taken. It blocks in poll() until
// a byte or a change of the terminal's size arrives, decodes the bytes into the module's keys
// by the grammar of the terminal's sequences (KeyDecoder), and hands out no key while the
// window is too small for the screen: what is typed meanwhile waits, or is dropped for a
// screen that asks for that (see dropKeysTypedUnseen). A terminal that goes away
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
  // See KeyDecoder::takePastes; the terminal is asked for bracketed paste apart.
  void takePastes(bool on) { decoder_.takePastes(on); }
  // From now on what is typed while the window is too small for the screen is read and
  // dropped, not left waiting: a key typed at the size notice is never acted on unseen. A
  // Ctrl-C among it is kept, and leaves once the screen shows again. Off at the start: the
  // module's keyboard keeps every key typed.
  void dropKeysTypedUnseen(bool on) { dropUnseen_ = on; }
  // From now on a change of the window's size is handed over as the key SCAN_WINDOW_SIZE, once
  // the terminal has taken the new size, for a screen laid out for the window. Off at the
  // start: the module's screen keeps its size, and the terminal repaints it by itself.
  void reportSizeChanges(bool on) { reportSizes_ = on; }
  Key next() override;
  // A key decoded, a sequence begun or a byte readable on standard input, while the screen
  // shows (while it does not, what is typed waits).
  bool keyWaiting() override;

 private:
  NcursesTerminal& terminal_;
  KeyDecoder decoder_;
  bool dropUnseen_ = false;   // see dropKeysTypedUnseen
  bool reportSizes_ = false;  // see reportSizeChanges
};

}  // namespace vellumo::platform
