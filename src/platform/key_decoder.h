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
// How long a paste may take between its bytes before it is taken as ended: a terminal that
// never sends the paste's end marker cannot swallow every key typed after it.
inline constexpr std::chrono::milliseconds PASTE_TIME_LIMIT{1000};
// The most of a paste that is kept: more than any field or answer takes.
inline constexpr size_t LONGEST_PASTE = 4096;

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
  // From now on a paste the terminal marks (ESC [ 200 ~ text ESC [ 201 ~, bracketed paste) is
  // one key, pasteKey(text), its first LONGEST_PASTE bytes: nothing in it is a key. Off at
  // the start: the module never asks the terminal for it, and ESC [ 200 ~ is a refused key.
  void takePastes(bool on) { pastes_ = on; }
  // Takes the next byte from the terminal.
  void take(unsigned char byte);
  // timeLimit() has passed since the last byte while a sequence was begun: a lone Escape is
  // the Escape key (27), a sequence cut short is one refused key, a paste cut short is the
  // paste of what came.
  void timeOut();
  // How long to wait for the next byte of what is begun: ESCAPE_TIME_LIMIT, or
  // PASTE_TIME_LIMIT within a paste.
  std::chrono::milliseconds timeLimit() const {
    return state_ == State::paste ? PASTE_TIME_LIMIT : ESCAPE_TIME_LIMIT;
  }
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
  enum class State { idle, escape, altEscape, csi, linuxFunction, ss3, utf8, paste };

  void finish(Key key);
  void refuse() { finish(Key(2, '\0')); }
  void takeWhileIdle(unsigned char byte);
  void addParameter(unsigned char byte);
  void takeInPaste(unsigned char byte);
  void endPaste();

  State state_ = State::idle;
  bool alt_ = false;           // the sequence follows an Escape of its own: Alt with a key
  std::string parameters_;     // of the sequence being read: its parameter bytes
  bool namesNoKey_ = false;    // it has intermediate bytes, or more parameters than any key
  int continuationsLeft_ = 0;  // of a UTF-8 character
  std::string character_;      // the UTF-8 bytes read of it
  bool characters_ = false;    // see takeCharacters
  bool pastes_ = false;        // see takePastes
  std::string paste_;          // the paste being read: its first bytes, then the last ones
  std::deque<Key> keys_;
};

}  // namespace vellumo::platform
