// Keys as the module sees them: one character for an ordinary key, or a zero character
// followed by the scan code for an extended key (left arrow: "\0" "K", i.e. 0 then 75).
#pragma once

#include <string>
#include <vector>

namespace vellumo::platform {

using Key = std::string;

inline constexpr char CTRL_C = 3;
inline constexpr char KEY_BACKSPACE = 8;
inline constexpr char KEY_TAB = 9;
inline constexpr char KEY_ENTER = 13;
inline constexpr char KEY_ESCAPE = 27;
inline constexpr unsigned char SCAN_LEFT = 75;
inline constexpr unsigned char SCAN_RIGHT = 77;
inline constexpr unsigned char SCAN_UP = 72;
inline constexpr unsigned char SCAN_DOWN = 80;
inline constexpr unsigned char SCAN_HOME = 71;
inline constexpr unsigned char SCAN_END = 79;
inline constexpr unsigned char SCAN_PAGE_UP = 73;
inline constexpr unsigned char SCAN_PAGE_DOWN = 81;
inline constexpr unsigned char SCAN_INSERT = 82;
inline constexpr unsigned char SCAN_DELETE = 83;
inline constexpr unsigned char SCAN_F1 = 59;  // F1 to F10 are 59 to 68
inline constexpr unsigned char SCAN_SHIFT_TAB = 15;
// No key: the window's size has changed, so a screen laid out for the window is laid out
// again. Only a keyboard asked to (the browser's) hands it over.
inline constexpr unsigned char SCAN_WINDOW_SIZE = 255;
// A text pasted into a terminal that marks its pastes (bracketed paste): a key of this scan
// code followed by the text's bytes as the terminal sent them. Only a keyboard asked to (the
// browser's) hands one over; it is never the extended key SCAN_PASTE alone.
inline constexpr unsigned char SCAN_PASTE = 254;

inline Key extendedKey(unsigned char scanCode) { return Key{'\0', static_cast<char>(scanCode)}; }

// The ordinary key `c`.
inline bool isCharacter(const Key& key, char c) { return key.size() == 1 && key[0] == c; }
// The extended key of scan code `scan`.
inline bool isExtended(const Key& key, unsigned char scan) {
  return key.size() == 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == scan;
}

// A pasted text (see SCAN_PASTE), and the text.
inline Key pasteKey(const std::string& text) { return extendedKey(SCAN_PASTE) + text; }
inline bool isPaste(const Key& key) {
  return key.size() > 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == SCAN_PASTE;
}
inline std::string pastedText(const Key& paste) { return paste.substr(2); }

// The characters of a pasted text as the keys that type them, so that a paste goes in as text:
// each character from ' ' to '~' and each well-formed UTF-8 character outside ASCII as one key;
// each run of control characters (line breaks and tabs among them, and those of the C1 set)
// between two characters as one blank, none at the start or the end; bytes that are no UTF-8
// left out. No key of them moves, saves or answers anything.
inline std::vector<Key> pastedCharacters(const std::string& text) {
  std::vector<Key> keys;
  bool controlsBefore = false;
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const size_t length = byte < 0x80                    ? 1
                          : byte >= 0xC2 && byte <= 0xDF ? 2
                          : byte >= 0xE0 && byte <= 0xEF ? 3
                          : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                         : 0;
    bool wellFormed = length > 0 && at + length <= text.size();
    for (size_t i = 1; wellFormed && i < length; ++i)
      wellFormed = (static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80;
    if (!wellFormed) {
      ++at;  // no UTF-8: left out
      continue;
    }
    const bool c1 = byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    if (byte < 0x20 || byte == 0x7F || c1) {
      controlsBefore = true;
    } else {
      if (controlsBefore && !keys.empty()) keys.emplace_back(1, ' ');
      controlsBefore = false;
      keys.push_back(text.substr(at, length));
    }
    at += length;
  }
  return keys;
}

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for the next key without using the CPU; never returns an empty key.
  virtual Key next() = 0;
  // Whether a key is already typed, so that next() would not wait for the user. A keyboard
  // that cannot tell says no.
  virtual bool keyWaiting() { return false; }
};

}  // namespace vellumo::platform
