/*
 * Makes text fit to be shown and decodes UTF-8, both by way of nextUtf8. visibleText writes a byte
 * that does not decode as an escape and goes on, while decodeUtf8 gives up the whole text at the
 * first one. shownCharacter describes a single character for a message.
 */
#include "frontend/text_codes.h"

#include <cstdio>
#include <utility>

namespace vellumo::frontend {

namespace {

// Characters that change how the text around them is shown rather than showing themselves:
// the C1 controls and Unicode's format characters (general category Cf), with the line and
// paragraph separators.
bool actsInsteadOfShowing(char32_t c) {
  // Both ends of a range belong to it; a single character is a range with equal ends.
  static constexpr std::pair<char32_t, char32_t> ranges[] = {
      {0x80, 0x9F},       {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},
      {0x6DD, 0x6DD},     {0x70F, 0x70F},     {0x890, 0x891},     {0x8E2, 0x8E2},
      {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},
      {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
      {0xE0001, 0xE0001}, {0xE0020, 0xE007F}};
  for (const auto& [first, last] : ranges)
    if (c >= first && c <= last) return true;
  return false;
}

std::string hexByte(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02x", byte);
  return text;
}

}  // namespace

std::string visibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Control characters become escapes, so that they cannot act on a terminal: the byte 27 comes
    // out as \x1b.
    if (lead < 0x20 || lead == 0x7F) {
      out += hexByte(lead);
      ++i;
      continue;
    }
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    // A copy, so that i still stands at the lead byte when decoding fails. Only that byte is then
    // escaped and decoding starts again at the next one: the bytes C3 41 give \xc3 and then A, so
    // the letter is not lost.
    size_t next = i;
    const char32_t c = nextUtf8(text, next);
    if (c == NO_CHARACTER) {
      out += hexByte(lead);
      ++i;
      continue;
    }
    const size_t length = next - i;
    if (actsInsteadOfShowing(c)) {
      out += codePointName(c);
    } else {
      out += text.substr(i, length);
    }
    i += length;
  }
  return out;
}

std::optional<std::u32string> decodeUtf8(std::string_view text) {
  std::u32string out;
  size_t i = 0;
  while (i < text.size()) {
    const char32_t c = nextUtf8(text, i);
    if (c == NO_CHARACTER) return std::nullopt;
    out.push_back(c);
  }
  return out;
}

std::string shownCharacter(char32_t c) {
  const std::string hex = codePointName(c);
  // A hidden character is given by its code alone, as between quotation marks it would show
  // nothing or disturb the text around it. Line breaks and tabs are hidden as well, but the two
  // returns below name them first.
  const bool hidden = c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x200B && c <= 0x200F) ||
                      (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
  if (c == U'\n' || c == U'\r') return "(" + hex + ", a line break)";
  if (c == U'\t') return "(" + hex + ", a tab)";
  return hidden ? "(" + hex + ")" : "\"" + utf8Of(c) + "\" (" + hex + ")";
}

}  // namespace vellumo::frontend
