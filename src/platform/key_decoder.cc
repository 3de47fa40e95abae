#include "platform/key_decoder.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellumo::platform {

namespace {

constexpr unsigned char ESC = 0x1B;
constexpr unsigned char DELETE_CHARACTER = 127;
constexpr unsigned char LINE_FEED = 10;
constexpr unsigned char SCAN_F11 = 133;
constexpr unsigned char SCAN_F12 = 134;
// More parameter bytes than any key's sequence has ("24;1" is four).
constexpr size_t MAX_PARAMETER_BYTES = 8;
constexpr char PASTE_START[] = "200";
constexpr char PASTE_END[] = "\x1b[201~";
constexpr size_t PASTE_END_BYTES = sizeof PASTE_END - 1;

bool isParameter(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool isIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool isFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

Key refused() { return Key(2, '\0'); }
Key character(char c) { return Key(1, c); }
Key function(int n) {
  if (n == 11) return extendedKey(SCAN_F11);
  if (n == 12) return extendedKey(SCAN_F12);
  return extendedKey(static_cast<unsigned char>(SCAN_F1 + n - 1));
}

// The continuation bytes that follow a UTF-8 lead byte; 0 for a byte that cannot lead.
int continuationsAfter(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// The parameters of a sequence split at ';': "1;5" gives {"1", "5"}. False when they hold
// anything but digits and ';' (a private marker such as '?', or ':').
bool splitParameters(const std::string& parameters, std::vector<std::string>& fields) {
  fields.clear();
  if (parameters.empty()) return true;
  fields.emplace_back();
  for (char c : parameters) {
    if (c == ';') {
      fields.emplace_back();
    } else if (c >= '0' && c <= '9') {
      fields.back() += c;
    } else {
      return false;
    }
  }
  return true;
}

// A key's sequence with nothing held down carries no modifier, or the modifier 1.
bool unmodified(const std::vector<std::string>& fields) {
  if (fields.size() > 2) return false;
  return fields.size() < 2 || fields[1].empty() || fields[1] == "1";
}

// ESC [ n ~ : the VT220 editing keypad and the function keys, as xterm, rxvt, screen, tmux
// and the Linux console send them (rxvt's Home and End are 7 and 8).
Key tildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return extendedKey(SCAN_HOME);
    case 2:
      return extendedKey(SCAN_INSERT);
    case 3:
      return extendedKey(SCAN_DELETE);
    case 4:
    case 8:
      return extendedKey(SCAN_END);
    case 5:
      return extendedKey(SCAN_PAGE_UP);
    case 6:
      return extendedKey(SCAN_PAGE_DOWN);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return function(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return function(n - 11);
    case 23:
    case 24:
      return function(n - 12);
    default:
      return refused();
  }
}

// The final letters that name a key after ESC [ and after ESC O alike.
std::optional<Key> letterKey(unsigned char final) {
  switch (final) {
    case 'A':
      return extendedKey(SCAN_UP);
    case 'B':
      return extendedKey(SCAN_DOWN);
    case 'C':
      return extendedKey(SCAN_RIGHT);
    case 'D':
      return extendedKey(SCAN_LEFT);
    case 'H':
      return extendedKey(SCAN_HOME);
    case 'F':
      return extendedKey(SCAN_END);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return function(final - 'P' + 1);
    default:
      return std::nullopt;
  }
}

Key csiKey(const std::string& parameters, unsigned char final) {
  std::vector<std::string> fields;
  if (!splitParameters(parameters, fields) || !unmodified(fields)) return refused();
  if (final == '~') {
    // At most MAX_PARAMETER_BYTES digits, so the number fits.
    return fields.empty() || fields[0].empty() ? refused() : tildeKey(std::stoi(fields[0]));
  }
  // A letter's first parameter, when there is one, is 1: ESC [ 1 ; 5 D is Ctrl with Left.
  if (!fields.empty() && !fields[0].empty() && fields[0] != "1") return refused();
  if (final == 'Z' && fields.empty()) return extendedKey(SCAN_SHIFT_TAB);
  return letterKey(final).value_or(refused());
}

// ESC O and one byte: the cursor keys and PF1 to PF4 (F1 to F4), and the numeric keypad in
// application mode, whose keys are the characters printed on them (xterm's keypad Space is
// ESC O and a blank).
Key ss3Key(const std::string& parameters, unsigned char final) {
  if (!parameters.empty()) return refused();
  if (const std::optional<Key> key = letterKey(final)) return *key;
  if (final == ' ') return character(' ');
  if (final == 'M') return character(KEY_ENTER);
  if (final == 'X') return character('=');
  if (final >= 'j' && final <= 'y') return character("*+,-./0123456789"[final - 'j']);
  return refused();
}

}  // namespace

void KeyDecoder::finish(Key key) {
  keys_.push_back(std::move(key));
  state_ = State::idle;
  alt_ = false;
  parameters_.clear();
  namesNoKey_ = false;
}

void KeyDecoder::addParameter(unsigned char byte) {
  if (parameters_.size() == MAX_PARAMETER_BYTES) {
    namesNoKey_ = true;
  } else {
    parameters_ += static_cast<char>(byte);
  }
}

void KeyDecoder::takeWhileIdle(unsigned char byte) {
  if (byte == ESC) {
    state_ = State::escape;
  } else if (continuationsAfter(byte) > 0) {
    state_ = State::utf8;
    continuationsLeft_ = continuationsAfter(byte);
    character_.assign(1, static_cast<char>(byte));
  } else if (byte >= 0x80 || byte == 0) {
    refuse();
  } else if (byte == DELETE_CHARACTER || byte == KEY_BACKSPACE) {
    finish(character(KEY_BACKSPACE));
  } else if (byte == LINE_FEED) {
    // tmux sends the keypad's Enter as a line feed while the keypad is numeric, which is how
    // the module leaves it.
    finish(character(KEY_ENTER));
  } else {
    finish(character(static_cast<char>(byte)));
  }
}

void KeyDecoder::take(unsigned char byte) {
  switch (state_) {
    case State::idle:
      takeWhileIdle(byte);
      return;
    case State::escape:
      if (byte == '[') {
        state_ = State::csi;
      } else if (byte == 'O') {
        state_ = State::ss3;
      } else if (byte == ESC) {
        // rxvt sends Alt with a cursor key as ESC and the key's own sequence.
        state_ = State::altEscape;
      } else if (continuationsAfter(byte) > 0) {
        // Alt with a character: refused, whatever the characters are taken as.
        state_ = State::utf8;
        alt_ = true;
        continuationsLeft_ = continuationsAfter(byte);
      } else {
        refuse();
      }
      return;
    case State::altEscape:
      alt_ = true;
      if (byte == '[') {
        state_ = State::csi;
      } else if (byte == 'O') {
        state_ = State::ss3;
      } else {
        refuse();
        takeWhileIdle(byte);
      }
      return;
    case State::csi:
      if (byte == '[' && parameters_.empty() && !namesNoKey_) {
        state_ = State::linuxFunction;
      } else if (isParameter(byte)) {
        addParameter(byte);
      } else if (byte == '$' && !parameters_.empty()) {
        // rxvt ends its keys with Shift so (ESC [ 2 $ is Shift with Insert), although '$' is
        // an intermediate byte; waiting for a final byte would swallow the next key typed.
        finish(refused());
      } else if (isIntermediate(byte)) {
        namesNoKey_ = true;
      } else if (isFinal(byte) && byte == '~' && pastes_ && !alt_ && !namesNoKey_ &&
                 parameters_ == PASTE_START) {
        state_ = State::paste;
        parameters_.clear();
        paste_.clear();
      } else if (isFinal(byte)) {
        finish(alt_ || namesNoKey_ ? refused() : csiKey(parameters_, byte));
      } else {
        // Not part of any sequence: the sequence ends here and the byte is a key of its own.
        refuse();
        takeWhileIdle(byte);
      }
      return;
    case State::linuxFunction:
      if (isFinal(byte)) {
        finish(!alt_ && byte >= 'A' && byte <= 'E' ? function(byte - 'A' + 1) : refused());
      } else {
        refuse();
        takeWhileIdle(byte);
      }
      return;
    case State::ss3:
      if (isParameter(byte)) {
        addParameter(byte);
      } else if (isFinal(byte) || isIntermediate(byte)) {
        finish(alt_ || namesNoKey_ ? refused() : ss3Key(parameters_, byte));
      } else {
        refuse();
        takeWhileIdle(byte);
      }
      return;
    case State::paste:
      takeInPaste(byte);
      return;
    case State::utf8:
      if (byte >= 0x80 && byte <= 0xBF) {
        character_ += static_cast<char>(byte);
        if (--continuationsLeft_ == 0) {
          if (characters_ && !alt_) {
            finish(character_);
          } else {
            refuse();
          }
        }
      } else {
        refuse();
        takeWhileIdle(byte);
      }
      return;
  }
}

void KeyDecoder::takeInPaste(unsigned char byte) {
  // Past the bytes kept, only as many stay as can still be the end marker.
  if (paste_.size() == LONGEST_PASTE + PASTE_END_BYTES) paste_.erase(LONGEST_PASTE, 1);
  paste_ += static_cast<char>(byte);
  if (!paste_.ends_with(PASTE_END)) return;
  paste_.resize(paste_.size() - PASTE_END_BYTES);
  endPaste();
}

void KeyDecoder::endPaste() {
  paste_.resize(std::min(paste_.size(), LONGEST_PASTE));
  // An empty paste is no key at all.
  if (paste_.empty()) {
    state_ = State::idle;
  } else {
    finish(pasteKey(paste_));
  }
  paste_.clear();
}

void KeyDecoder::timeOut() {
  if (state_ == State::idle) return;
  if (state_ == State::paste) {
    endPaste();
  } else if (state_ == State::escape) {
    finish(character(KEY_ESCAPE));
  } else {
    refuse();
  }
}

std::optional<Key> KeyDecoder::nextKey() {
  if (keys_.empty()) return std::nullopt;
  Key key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyDecoder::dropKeysButCtrlC() {
  const bool ctrlC = std::find(keys_.begin(), keys_.end(), Key(1, CTRL_C)) != keys_.end();
  keys_.clear();
  if (ctrlC) keys_.push_back(Key(1, CTRL_C));
}

}  // namespace vellumo::platform
