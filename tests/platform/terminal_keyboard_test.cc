/*
 * Feeds translateKey typed characters and curses key codes and compares the bytes of the keys it
 * returns. The first argument tells the two kinds of input apart: false for a character, true for
 * a key code. An ordinary key is one byte, an extended one is a zero byte and a scan code, and
 * input without a key gives two zero bytes.
 */
#include "platform/terminal_keyboard.h"

#include <gtest/gtest.h>

#include <string>

// Last: <curses.h> defines KEY_BACKSPACE and KEY_ENTER as macros; its values are kept under
// other names and the module's constants come back.
#define NCURSES_NOMACROS
#include <curses.h>

namespace vellumo::platform {
namespace {

// Both constants must be set before the #undef lines, while the names still expand to the curses
// numbers.
constexpr int CURSES_BACKSPACE = KEY_BACKSPACE;
constexpr int CURSES_ENTER = KEY_ENTER;
#undef KEY_BACKSPACE
#undef KEY_ENTER

// Bytes are read as unsigned char so that high scan codes stay positive: F11 gives "0 133", where
// a signed char would give "0 -123".
std::string codes(const Key& key) {
  std::string text;
  for (unsigned char c : key) text += (text.empty() ? "" : " ") + std::to_string(c);
  return text;
}

TEST(TranslateKey, CharactersTyped) {
  const struct {
    uint32_t typed;
    const char* key;
  } cases[] = {
      {'a', "97"}, {'Z', "90"}, {' ', "32"},   {'~', "126"},    {'0', "48"},      {13, "13"},
      {10, "10"},  {9, "9"},    {27, "27"},    {3, "3"},        {127, "8"},       {8, "8"},
      {1, "1"},    {0, "0 0"},  {0xE9, "0 0"}, {0x25C4, "0 0"}, {0x1F600, "0 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.key, codes(translateKey(false, c.typed))) << c.typed;
}

// F1 to F10 run on from 59 to 68, but F11 jumps to 133, so one offset cannot serve all function
// keys.
TEST(TranslateKey, KeyCodesBecomeScanCodes) {
  const struct {
    int keyCode;
    const char* name;
    const char* key;
  } cases[] = {
      {KEY_LEFT, "left", "0 75"},
      {KEY_RIGHT, "right", "0 77"},
      {KEY_UP, "up", "0 72"},
      {KEY_DOWN, "down", "0 80"},
      {KEY_HOME, "home", "0 71"},
      {KEY_END, "end", "0 79"},
      {KEY_PPAGE, "page up", "0 73"},
      {KEY_NPAGE, "page down", "0 81"},
      {KEY_IC, "insert", "0 82"},
      {KEY_DC, "delete", "0 83"},
      {KEY_F(1), "F1", "0 59"},
      {KEY_F(2), "F2", "0 60"},
      {KEY_F(10), "F10", "0 68"},
      {KEY_F(11), "F11", "0 133"},
      {KEY_F(12), "F12", "0 134"},
      {KEY_A1, "keypad home", "0 71"},
      {KEY_C3, "keypad page down", "0 81"},
      {KEY_BTAB, "shift tab", "0 15"},
      {CURSES_BACKSPACE, "backspace", "8"},
      {CURSES_ENTER, "keypad enter", "13"},
      {KEY_F(13), "F13", "0 0"},
      {KEY_MOUSE, "mouse", "0 0"},
      {KEY_B2, "keypad centre", "0 0"},
      {KEY_SLEFT, "shift left", "0 0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.key, codes(translateKey(true, static_cast<uint32_t>(c.keyCode)))) << c.name;
}

TEST(TranslateKey, KeysMatchTheModuleConstants) {
  EXPECT_EQ(Key(1, KEY_BACKSPACE), translateKey(false, 127));
  EXPECT_EQ(Key(1, KEY_ENTER), translateKey(false, 13));
  EXPECT_EQ(Key(1, KEY_ESCAPE), translateKey(false, 27));
  // KEY_LEFT is still the curses macro here, as only the backspace and enter names were undefined.
  EXPECT_EQ(extendedKey(SCAN_LEFT), translateKey(true, static_cast<uint32_t>(KEY_LEFT)));
}

}  // namespace
}  // namespace vellumo::platform
