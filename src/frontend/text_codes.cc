#include "frontend/text_codes.h"

#include <map>

#include "platform/cp437.h"

namespace vellumo::frontend {

namespace {

// Code page 437 by glyph. 0 and 32 both show a blank; a blank is stored as 32.
const std::map<char32_t, unsigned char>& codesByGlyph() {
  static const std::map<char32_t, unsigned char> codes = [] {
    std::map<char32_t, unsigned char> byGlyph;
    for (int code = 1; code <= 255; ++code) {
      const auto byte = static_cast<unsigned char>(code);
      byGlyph.emplace(platform::cp437ToUnicode(byte), byte);
    }
    return byGlyph;
  }();
  return codes;
}

}  // namespace

std::optional<std::u32string> decodeUtf8(std::string_view text) {
  std::u32string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t value;
    char32_t least;
    if (lead < 0x80) {
      extra = 0, value = lead, least = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, value = lead & 0x07, least = 0x10000;
    } else {
      return std::nullopt;
    }
    if (i + static_cast<size_t>(extra) >= text.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
      return std::nullopt;
    out.push_back(value);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::optional<unsigned char> cp437Code(char32_t c) {
  if (c == U' ') return static_cast<unsigned char>(' ');
  const auto& codes = codesByGlyph();
  const auto it = codes.find(c);
  if (it == codes.end()) return std::nullopt;
  return it->second;
}

std::string utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char b : bytes) out += utf8Of(platform::cp437ToUnicode(static_cast<unsigned char>(b)));
  return out;
}

}  // namespace vellumo::frontend
