// The grammar of the sequences a terminal sends for its keys, turned into the module's keys.
// Pure: the terminal keyboard feeds it bytes and pauses; no system call is made here.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "platform/keyboard.h"

namespace vellumo::platform {

// How long a sequence may take between its bytes: an Escape followed by nothing for this long
// is the Escape key itself.
inline constexpr std::chrono::milliseconds ESCAPE_TIME_LIMIT{25};

// Turns the bytes that a terminal sends into keys, whatever the terminal type, by the form of
// the sequences rather than by a list of them:
//   ESC [ parameters intermediates final   (parameters 0x30-0x3F, intermediates 0x20-0x2F,
//                                           final 0x40-0x7E; ESC [ [ and one letter is the
//                                           Linux console's F1 to F5, and '$' after
//                                           parameters ends rxvt's keys with Shift)
//   ESC O parameters final                 (the keypad and the cursor keys in application mode;
//                                           every other byte 0x20-0x7E is final)
//   ESC and any other key                  (Alt with that key)
// The common forms of the arrows, Home, End, Insert, Delete, Page Up, Page Down and F1 to F12
// (xterm, VT220, the Linux console, rxvt, screen, tmux) are those keys in their (0, scan code)
// form; the keypad's digits, point, operators and Enter in application mode are their
// characters and 13. Every other sequence, a key with Ctrl, Shift or Alt among them, and
// every character outside ASCII, is one key (0, 0), which no question accepts; a screen that
// takes text (the browser's form) can have the characters outside ASCII instead, see
// takeCharacters. Delete (127)
// and Ctrl-H (8) are backspace (8); a line feed (10), the keypad's Enter in numeric mode as
// tmux sends it, is Enter (13).
class KeyDecoder {
 public:
  // From now on a character outside ASCII, with nothing held down, is handed over as its
  // UTF-8 bytes: a key of 2 to 4 characters whose first is 0xC2 to 0xF4, which no module
  // question accepts either. Off at the start, as the module's keyboard has it.
  void takeCharacters(bool on) { characters_ = on; }
  // Takes the next byte from the terminal.
  void take(unsigned char byte);
  // ESCAPE_TIME_LIMIT has passed since the last byte while a sequence was begun: a lone
  // Escape is the Escape key (27), a sequence cut short is one refused key.
  void timeOut();
  // A sequence is begun and not yet complete.
  bool pending() const { return state_ != State::idle; }
  // A decoded key is waiting to be taken.
  bool hasKey() const { return !keys_.empty(); }
  // The oldest decoded key not yet taken.
  std::optional<Key> nextKey();
  // Drops the decoded keys not yet taken, all but the first Ctrl-C (3) among them, which stays
  // as the only one: keys typed where nothing they act on is shown are not acted on, and
  // Ctrl-C still leaves. A sequence begun stays begun.
  void dropKeysButCtrlC();

 private:
  enum class State { idle, escape, altEscape, csi, linuxFunction, ss3, utf8 };

  void finish(Key key);
  void refuse() { finish(Key(2, '\0')); }
  void takeWhileIdle(unsigned char byte);
  void addParameter(unsigned char byte);

  State state_ = State::idle;
  bool alt_ = false;           // the sequence follows an Escape of its own: Alt with a key
  std::string parameters_;     // of the sequence being read: its parameter bytes
  bool namesNoKey_ = false;    // it has intermediate bytes, or more parameters than any key
  int continuationsLeft_ = 0;  // of a UTF-8 character
  std::string character_;      // the UTF-8 bytes read of it
  bool characters_ = false;    // see takeCharacters
  std::deque<Key> keys_;
};

}  // namespace vellumo::platform
