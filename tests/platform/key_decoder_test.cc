#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vellumo::platform {
namespace {

std::string codes(const Key& key) {
  std::string text;
  for (unsigned char c : key) text += (text.empty() ? "" : " ") + std::to_string(c);
  return text;
}

// The keys that `bytes`, arriving together and followed by a pause, decode into: each key's
// codes, keys apart by " | ".
std::string decoded(const std::string& bytes, bool characters = false) {
  KeyDecoder decoder;
  decoder.takeCharacters(characters);
  for (unsigned char byte : bytes) decoder.take(byte);
  decoder.timeOut();
  std::string text;
  while (std::optional<Key> key = decoder.nextKey())
    text += (text.empty() ? "" : " | ") + codes(*key);
  return text;
}

const struct {
  const char* what;
  std::string bytes;
  const char* keys;
} SEQUENCES[] = {
    // The arrows in normal and application mode, and rxvt's and the Linux console's forms.
    {"up", "\x1b[A", "0 72"},
    {"down", "\x1b[B", "0 80"},
    {"right", "\x1b[C", "0 77"},
    {"left", "\x1b[D", "0 75"},
    {"up, application mode", "\x1bOA", "0 72"},
    {"down, application mode", "\x1bOB", "0 80"},
    {"right, application mode", "\x1bOC", "0 77"},
    {"left, application mode", "\x1bOD", "0 75"},
    {"left with a modifier of 1", "\x1b[1;1D", "0 75"},
    // Home and End as xterm (both modes), VT220, screen and tmux, and rxvt send them.
    {"home, xterm", "\x1b[H", "0 71"},
    {"end, xterm", "\x1b[F", "0 79"},
    {"home, xterm application mode", "\x1bOH", "0 71"},
    {"end, xterm application mode", "\x1bOF", "0 79"},
    {"home, vt220 screen tmux linux", "\x1b[1~", "0 71"},
    {"end, vt220 screen tmux linux", "\x1b[4~", "0 79"},
    {"home, rxvt", "\x1b[7~", "0 71"},
    {"end, rxvt", "\x1b[8~", "0 79"},
    {"insert", "\x1b[2~", "0 82"},
    {"delete", "\x1b[3~", "0 83"},
    {"page up", "\x1b[5~", "0 73"},
    {"page down", "\x1b[6~", "0 81"},
    // F1 to F12: PF1 to PF4, the VT220 numbers, and the Linux console's F1 to F5.
    {"F1, xterm", "\x1bOP", "0 59"},
    {"F2, xterm", "\x1bOQ", "0 60"},
    {"F3, xterm", "\x1bOR", "0 61"},
    {"F4, xterm", "\x1bOS", "0 62"},
    {"F1, rxvt", "\x1b[11~", "0 59"},
    {"F4, rxvt", "\x1b[14~", "0 62"},
    {"F5", "\x1b[15~", "0 63"},
    {"F6", "\x1b[17~", "0 64"},
    {"F7", "\x1b[18~", "0 65"},
    {"F8", "\x1b[19~", "0 66"},
    {"F9", "\x1b[20~", "0 67"},
    {"F10", "\x1b[21~", "0 68"},
    {"F11", "\x1b[23~", "0 133"},
    {"F12", "\x1b[24~", "0 134"},
    {"F1, linux", "\x1b[[A", "0 59"},
    {"F2, linux", "\x1b[[B", "0 60"},
    {"F5, linux", "\x1b[[E", "0 63"},
    {"shift tab", "\x1b[Z", "0 15"},
    // The numeric keypad in application mode.
    {"keypad enter", "\x1bOM", "13"},
    {"keypad minus", "\x1bOm", "45"},
    {"keypad plus", "\x1bOk", "43"},
    {"keypad times", "\x1bOj", "42"},
    {"keypad divide", "\x1bOo", "47"},
    {"keypad point", "\x1bOn", "46"},
    {"keypad comma", "\x1bOl", "44"},
    {"keypad 0", "\x1bOp", "48"},
    {"keypad 5", "\x1bOu", "53"},
    {"keypad 9", "\x1bOy", "57"},
    {"keypad equals", "\x1bOX", "61"},
    {"keypad space, xterm", "\x1bO ", "32"},
    // Everything else is one key that no question takes.
    {"ctrl left", "\x1b[1;5D", "0 0"},
    {"shift up", "\x1b[1;2A", "0 0"},
    {"shift F1, old xterm", "\x1bO2P", "0 0"},
    {"ctrl delete", "\x1b[3;5~", "0 0"},
    {"F13", "\x1b[25~", "0 0"},
    {"F20", "\x1b[34~", "0 0"},
    {"keypad centre, xterm", "\x1b[E", "0 0"},
    {"keypad centre, linux", "\x1b[G", "0 0"},
    {"keypad centre, application mode", "\x1bOE", "0 0"},
    {"ctrl up, rxvt", "\x1bOa", "0 0"},
    {"shift up, rxvt", "\x1b[a", "0 0"},
    {"shift insert, rxvt", "\x1b[2$", "0 0"},
    {"ctrl delete, rxvt", "\x1b[3^", "0 0"},
    {"ctrl shift home, rxvt", "\x1b[7@", "0 0"},
    {"shift F11, rxvt", "\x1b[23$", "0 0"},
    {"keypad tab, xterm", "\x1bOI", "0 0"},
    {"an intermediate byte after ESC O", "\x1bO!", "0 0"},
    {"F6, linux form past F5", "\x1b[[F", "0 0"},
    {"a private parameter", "\x1b[?1;2c", "0 0"},
    {"an intermediate byte", "\x1b[2 q", "0 0"},
    {"no number before ~", "\x1b[~", "0 0"},
    {"a number too long for any key", "\x1b[1234567890123~", "0 0"},
    {"many parameters", "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1D", "0 0"},
    // Alt with a key: Escape at once followed by the key.
    {"alt a",
     "\x1b"
     "a",
     "0 0"},
    {"alt enter", "\x1b\r", "0 0"},
    {"alt bracket", "\x1b[", "0 0"},
    {"alt O", "\x1bO", "0 0"},
    {"alt up, rxvt", "\x1b\x1b[A", "0 0"},
    {"alt F1, rxvt", "\x1b\x1bOP", "0 0"},
    {"alt escape", "\x1b\x1b", "0 0"},
    {"alt e acute", "\x1b\xc3\xa9", "0 0"},
    // A lone Escape is the Escape key once the time limit has passed.
    {"escape", "\x1b", "27"},
    // Sequences cut short, or broken by a byte that cannot be part of them: the sequence is one
    // refused key and the byte is a key of its own.
    {"cut short", "\x1b[1", "0 0"},
    {"cut short after parameters, application mode", "\x1bO1", "0 0"},
    {"broken by enter", "\x1b[1\r", "0 0 | 13"},
    {"broken by an escape", "\x1b[1\x1b[D", "0 0 | 0 75"},
    {"broken in application mode", "\x1bO\r", "0 0 | 13"},
    {"linux form broken", "\x1b[[\r", "0 0 | 13"},
};

TEST(KeyDecoder, SequencesOfTheCommonTerminalsAreTheirKeys) {
  for (const auto& c : SEQUENCES) EXPECT_EQ(c.keys, decoded(c.bytes)) << c.what;
}

TEST(KeyDecoder, CharactersTyped) {
  const struct {
    std::string bytes;
    const char* keys;
  } cases[] = {
      {"a", "97"},
      {"Z", "90"},
      {" ", "32"},
      {"~", "126"},
      {"0", "48"},
      {"\r", "13"},
      // A line feed is Enter: tmux's keypad Enter while the keypad is numeric.
      {"\n", "13"},
      {"\t", "9"},
      {"\x03", "3"},
      {"\x7f", "8"},
      {"\x08", "8"},
      {"\x01", "1"},
      {std::string(1, '\0'), "0 0"},
      // Characters outside ASCII, as UTF-8: one refused key each, however many bytes.
      {"\xc3\xa9", "0 0"},
      {"\xe2\x97\x84", "0 0"},
      {"\xf0\x9f\x98\x80", "0 0"},
      {"\xc3\xa9\xc3\xa9", "0 0 | 0 0"},
      // Bytes that begin no character, and a character cut short by an ASCII one.
      {"\x80", "0 0"},
      {"\xff", "0 0"},
      {"\xe2\x97"
       "A",
       "0 0 | 65"},
      // Keys typed quickly arrive together and stay apart.
      {"AB\x7f"
       "C\r",
       "65 | 66 | 8 | 67 | 13"},
      {"x\x1b[Dy", "120 | 0 75 | 121"},
      {"\x1bOm\x1bOM", "45 | 13"},
      // A key's sequence that ends in an unusual byte does not swallow the key after it.
      {"\x1b[2$a", "0 0 | 97"},
      {"\x1bO \x1bOk", "32 | 43"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.keys, decoded(c.bytes)) << codes(c.bytes);
}

TEST(KeyDecoder, EscapeWaitsForTheTimeLimitBeforeItIsAKey) {
  KeyDecoder decoder;
  decoder.take(0x1b);
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(std::nullopt, decoder.nextKey());
  // A byte within the time limit makes it a sequence.
  decoder.take('[');
  decoder.take('D');
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(extendedKey(SCAN_LEFT), decoder.nextKey());
  decoder.take(0x1b);
  decoder.timeOut();
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(Key(1, KEY_ESCAPE), decoder.nextKey());
  EXPECT_EQ(std::nullopt, decoder.nextKey());
  // A pause with nothing begun changes nothing.
  decoder.timeOut();
  EXPECT_EQ(std::nullopt, decoder.nextKey());
}

TEST(KeyDecoder, KeysMatchTheModuleConstants) {
  EXPECT_EQ(codes(Key(1, KEY_BACKSPACE)), decoded("\x7f"));
  EXPECT_EQ(codes(Key(1, KEY_ENTER)), decoded("\r"));
  EXPECT_EQ(codes(Key(1, KEY_ESCAPE)), decoded("\x1b"));
  EXPECT_EQ(codes(extendedKey(SCAN_LEFT)), decoded("\x1b[D"));
  EXPECT_EQ(codes(extendedKey(SCAN_F1)), decoded("\x1bOP"));
}

}  // namespace
}  // namespace vellumo::platform

namespace vellumo::platform {
namespace {

// A screen that takes text has the characters outside ASCII as their UTF-8 bytes; everything
// else decodes as for the module.
TEST(KeyDecoder, TakingCharactersHandsThemOverAsUtf8) {
  const struct {
    std::string bytes;
    const char* keys;
  } cases[] = {
      {"\xc3\xa9", "195 169"},
      {"\xe2\x96\x88", "226 150 136"},
      {"\xf0\x9f\x98\x80", "240 159 152 128"},
      {"a\xc3\xa5"
       "b",
       "97 | 195 165 | 98"},
      // Alt with a character, a byte that begins none, one cut short: refused as before.
      {"\x1b\xc3\xa9", "0 0"},
      {"\x80", "0 0"},
      {"\xe2\x96"
       "A",
       "0 0 | 65"},
      {"\xc3", "0 0"},
      {"\x1b[D", "0 75"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.keys, decoded(c.bytes, true)) << codes(c.bytes);
  // Not taking them, as the module does not, each of them is one refused key.
  EXPECT_EQ("0 0 | 0 0", decoded("\xc3\xa9\xe2\x96\x88"));
}

}  // namespace
}  // namespace vellumo::platform

namespace vellumo::platform {
namespace {

// Keys typed where nothing they act on shows are dropped, but for one Ctrl-C; a key decoded
// after the drop is kept, and a sequence begun before it goes on.
TEST(KeyDecoder, DroppingKeysKeepsOnlyTheFirstCtrlC) {
  const struct {
    std::string dropped;  // decoded, then dropped
    std::string after;    // decoded after the drop
    const char* keys;
  } cases[] = {
      {"dy", "", ""},
      {"\x1b[B\r", "", ""},
      {"d\x03y", "", "3"},
      {"\x03q\x03", "", "3"},
      {"dy", "n", "110"},
      {"d\x03", "x", "3 | 120"},
      // Down begun before the drop and ended after it.
      {"d\x1b[", "B", "0 80"},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    for (unsigned char byte : c.dropped) decoder.take(byte);
    decoder.dropKeysButCtrlC();
    for (unsigned char byte : c.after) decoder.take(byte);
    decoder.timeOut();
    std::string text;
    while (std::optional<Key> key = decoder.nextKey())
      text += (text.empty() ? "" : " | ") + codes(*key);
    EXPECT_EQ(c.keys, text) << codes(c.dropped) << " then " << codes(c.after);
  }
}

// The keys that `bytes` decode into with pastes taken, as `decoded` gives them; a paste key
// shows as "paste" and its text, which is no key however it reads.
std::string withPastes(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.takePastes(true);
  for (unsigned char byte : bytes) decoder.take(byte);
  decoder.timeOut();
  std::string text;
  while (std::optional<Key> key = decoder.nextKey())
    text += (text.empty() ? "" : " | ") +
            (isPaste(*key) ? "paste " + codes(pastedText(*key)) : codes(*key));
  return text;
}

TEST(KeyDecoder, AMarkedPasteIsOneKeyOfItsText) {
  const struct {
    const char* what;
    std::string bytes;
    const char* keys;
  } cases[] = {
      {"line breaks and letters", "\x1b[200~X\r\ndy\x1b[201~", "paste 88 13 10 100 121"},
      {"keys after it", "\x1b[200~ab\x1b[201~q", "paste 97 98 | 113"},
      {"a key's sequence in it", "\x1b[200~\x1b[A\x03\x1b\x1b[201~", "paste 27 91 65 3 27"},
      {"UTF-8 as it came", "\x1b[200~\xc3\xb8\x1b[201~", "paste 195 184"},
      {"an empty paste is nothing", "\x1b[200~\x1b[201~x", "120"},
      {"the end marker begun, not finished", "\x1b[200~a\x1b[201b\x1b[201~",
       "paste 97 27 91 50 48 49 98"},
      {"a paste cut short: what came", "\x1b[200~abc", "paste 97 98 99"},
      {"with Alt it is no paste", "\x1b\x1b[200~a", "0 0 | 97"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.keys, withPastes(c.bytes)) << c.what;
  // Without pastes taken (the module's keyboard) the marker is one refused key, as before.
  EXPECT_EQ("0 0 | 88 | 0 0", decoded("\x1b[200~X\x1b[201~"));
}

// A paste goes in as text: its characters are keys that type them; a run of control
// characters between two of them is one blank, at either end nothing.
TEST(PastedCharacters, ArePrintableCharactersAndBlanksForControlRuns) {
  const struct {
    const char* what;
    std::string text;
    const char* keys;
  } cases[] = {
      {"letters", "Oslo", "79 | 115 | 108 | 111"},
      {"a line break between words", "New\r\nYork", "78 | 101 | 119 | 32 | 89 | 111 | 114 | 107"},
      {"line breaks at both ends", "\r\nab\n\n", "97 | 98"},
      {"a tab and an escape", "a\t\x1b[Ab", "97 | 32 | 91 | 65 | 98"},
      {"blanks stay as they are", " a  b ", "32 | 97 | 32 | 32 | 98 | 32"},
      {"UTF-8 characters whole", "\xc3\xb8\xe2\x82\xac", "195 184 | 226 130 172"},
      {"a C1 control is a control",
       "a\xc2\x85"
       "b",
       "97 | 32 | 98"},
      {"no UTF-8: left out",
       "a\x80\xff"
       "b\xc3",
       "97 | 98"},
      {"delete is a control",
       "a\x7f\x7f"
       "b",
       "97 | 32 | 98"},
      {"only controls", "\r\n\x03", ""},
  };
  for (const auto& c : cases) {
    std::string text;
    for (const Key& key : pastedCharacters(c.text))
      text += (text.empty() ? "" : " | ") + codes(key);
    EXPECT_EQ(c.keys, text) << c.what;
  }
}

TEST(KeyDecoder, APasteKeepsItsFirstBytesAndWaitsLongerBetweenThem) {
  KeyDecoder decoder;
  decoder.takePastes(true);
  EXPECT_EQ(ESCAPE_TIME_LIMIT, decoder.timeLimit());
  for (unsigned char byte : std::string("\x1b[200~")) decoder.take(byte);
  EXPECT_EQ(PASTE_TIME_LIMIT, decoder.timeLimit());
  EXPECT_TRUE(decoder.pending());
  std::string text(LONGEST_PASTE + 100, 'a');
  text[LONGEST_PASTE - 1] = 'z';
  for (unsigned char byte : text + "\x1b[201~") decoder.take(byte);
  const std::optional<Key> key = decoder.nextKey();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(text.substr(0, LONGEST_PASTE), pastedText(*key));
  EXPECT_FALSE(decoder.pending());
  // A paste that goes unseen is dropped as any key is, a Ctrl-C in its text with it.
  for (unsigned char byte : std::string("\x1b[200~\x03\x1b[201~")) decoder.take(byte);
  decoder.dropKeysButCtrlC();
  EXPECT_FALSE(decoder.hasKey());
}

}  // namespace
}  // namespace vellumo::platform
