// The text of a CSV value, in the encoding the input is written in, as the code page 437
// bytes a record holds (one byte a character, each the code whose glyph shows it). With
// transliteration, a character the code page lacks is stored as its near form from a small
// table: a letter without its accent, a typographic quotation mark, dash or space as the
// ASCII one. Throws nothing: what cannot be stored is reported to the caller.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/code_page.h"

namespace vellumo::frontend {

enum class Encoding { utf8, latin1, cp1252, cp437 };

// "utf-8" (also "utf8"), "latin1" (also "iso-8859-1"), "cp1252" (also "windows-1252") and
// "cp437", in any case; nothing for another name.
std::optional<Encoding> encodingNamed(std::string_view name);
// The name as --encoding takes it: "utf-8", "latin1", "cp1252", "cp437".
const char* encodingName(Encoding encoding);

// The ASCII character that stands for `c` in transliteration, or 0 when the table has none.
char nearForm(char32_t c);

class InputText {
 public:
  InputText(Encoding encoding, bool transliterate)
      : encoding_(encoding), transliterate_(transliterate) {}

  struct Result {
    bool encoded = true;   // false: the bytes are not text in the encoding
    int replaced = 0;      // characters stored as their near form
    char32_t missing = 0;  // the first character stored neither way (0: none)
    int missingCount = 0;  // how many characters were stored neither way
  };
  // Appends the code page 437 form of `bytes` to `out`, leaving out the characters it cannot
  // store; `onMissing` is called for each of those.
  template <typename OnMissing>
  Result convert(std::string_view bytes, std::string& out, OnMissing onMissing) const;

  // The text as UTF-8, for names and messages; a byte that is no text in the encoding shows
  // as U+FFFD.
  std::string utf8(std::string_view bytes) const;

  Encoding encoding() const { return encoding_; }

 private:
  // The character of a byte in a single-byte encoding; 0xFFFFFFFF where it has none.
  char32_t byteCharacter(unsigned char byte) const;
  // The character that starts at bytes[i] in the encoding (not cp437, whose bytes are taken as
  // they stand), NO_CHARACTER where the bytes are none; i moves past it.
  char32_t nextCharacter(std::string_view bytes, size_t& i) const {
    if (encoding_ == Encoding::utf8) return nextUtf8(bytes, i);
    return byteCharacter(static_cast<unsigned char>(bytes[i++]));
  }
  // Stores c (near form too); returns false when it cannot.
  bool store(char32_t c, std::string& out, Result& result) const;

  Encoding encoding_;
  bool transliterate_;
};

// How many bytes at the start of `bytes` are printable ASCII (0x20 to 0x7E), looked at eight
// at a time.
inline size_t printableAsciiPrefix(std::string_view bytes) {
  constexpr uint64_t ONES = 0x0101010101010101u;
  constexpr uint64_t HIGH = 0x8080808080808080u;
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    // A byte with its high bit set, below 0x20, or 0x7F (which plus one sets the high bit).
    const uint64_t below = (w - 0x20 * ONES) & ~w;
    const uint64_t del = (w + ONES) & ~w;
    if ((w | below | del) & HIGH) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) - 0x20u < 0x5Fu) ++i;
  return i;
}

template <typename OnMissing>
InputText::Result InputText::convert(std::string_view bytes, std::string& out,
                                     OnMissing onMissing) const {
  Result result;
  // Printable ASCII has the same codes in code page 437 and in every encoding taken here.
  const size_t plain = printableAsciiPrefix(bytes);
  out.append(bytes.data(), plain);
  if (plain == bytes.size()) return result;
  if (encoding_ == Encoding::cp437) {
    out.append(bytes.substr(plain));
    return result;
  }
  size_t i = plain;
  while (i < bytes.size()) {
    const char32_t c = nextCharacter(bytes, i);
    if (c == NO_CHARACTER) {
      result.encoded = false;
      continue;
    }
    if (!store(c, out, result)) {
      if (result.missingCount++ == 0) result.missing = c;
      onMissing(c);
    }
  }
  return result;
}

}  // namespace vellumo::frontend
