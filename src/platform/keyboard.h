// Keys as the module sees them: one character for an ordinary key, or a zero character
// followed by the scan code for an extended key (left arrow: "\0" "K", i.e. 0 then 75).
#pragma once

#include <string>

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

inline Key extendedKey(unsigned char scanCode) {
  return Key{'\0', static_cast<char>(scanCode)};
}

// The ordinary key `c`.
inline bool isCharacter(const Key& key, char c) { return key.size() == 1 && key[0] == c; }
// The extended key of scan code `scan`.
inline bool isExtended(const Key& key, unsigned char scan) {
  return key.size() == 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == scan;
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
