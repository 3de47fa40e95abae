/*
 * Converts between code page 437 bytes and Unicode, reads and writes UTF-8, and folds letters of
 * the code page to lower case. One table, CP437, drives both directions: the glyph table with its
 * ready-made UTF-8 is built from it for output, and a list sorted by code point for looking a
 * character up. These derived tables are built on first use and stay unchanged after that. Low
 * codes count as the pictures a screen shows for them, so a byte 10 becomes U+25D9 and no line
 * feed.
 */
#include "base/code_page.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace vellumo {

namespace {

// Indexed by code, so an entry's position is its meaning: moving one changes both directions of
// the conversion. Every entry lies below 0x10000 and so takes at most three bytes in UTF-8.
constexpr std::array<char32_t, 256> CP437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0-7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8-15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16-23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24-31
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 32-39
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 40-47
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 48-55
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 56-63
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 64-71
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 72-79
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 80-87
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 88-95
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 96-103
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 104-111
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 112-119
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 120-127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128-135
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136-143
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144-151
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152-159
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160-167
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168-175
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176-183
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184-191
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192-199
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200-207
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208-215
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216-223
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224-231
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232-239
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240-247
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248-255
};

// The codes whose glyph is not the ASCII character of the same number, by glyph: 1 to 31 and
// 127 to 255 (0 shows a blank too, and a blank is stored as 32).
using GlyphCode = std::pair<char32_t, unsigned char>;
// 31 codes from 1 to 31 and 129 from 127 to 255, 160 in all. It must equal the number of codes the
// loop below lets through: more would write past the array, fewer would leave zero entries that
// sort to the front.
constexpr size_t OTHER_GLYPHS = 31 + 129;

const std::array<GlyphCode, OTHER_GLYPHS>& codesByGlyph() {
  static const std::array<GlyphCode, OTHER_GLYPHS> codes = [] {
    std::array<GlyphCode, OTHER_GLYPHS> byGlyph{};
    size_t n = 0;
    for (int code = 1; code <= 255; ++code) {
      if (code >= 32 && code < 127) continue;
      byGlyph[n++] = {CP437[static_cast<size_t>(code)], static_cast<unsigned char>(code)};
    }
    // Pairs compare by glyph first, which the binary search in cp437Code relies on.
    std::sort(byGlyph.begin(), byGlyph.end());
    return byGlyph;
  }();
  return codes;
}

// The eight bytes at `p` are all 32 to 126. With each byte's low seven bits t (t <= 127, so no
// sum below carries into the next byte): t + 0x60 reaches 0x80 when t >= 32, and t + 1 when
// t == 127.
bool allPrintableAscii(const char* p) {
  constexpr uint64_t HIGH = 0x8080808080808080u;
  uint64_t word;
  // Copied rather than read through a cast pointer, as `p` may have any alignment. The byte order
  // does not matter, since each byte is tested by itself.
  std::memcpy(&word, p, sizeof word);
  const uint64_t low = word & ~HIGH;
  return (word & HIGH) == 0 && ((low + 0x6060606060606060u) & HIGH) == HIGH &&
         ((low + 0x0101010101010101u) & HIGH) == 0;
}

}  // namespace

// Gives nothing for a character without a glyph in the page, control characters included: U+000A
// and U+007F both fail, while U+00E9 gives 130.
std::optional<unsigned char> cp437Code(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<unsigned char>(c);
  const auto& codes = codesByGlyph();
  // Code 0 sorts before every stored code, so the search lands on the entry for `c` itself if
  // there is one.
  const auto it = std::lower_bound(codes.begin(), codes.end(), GlyphCode{c, 0});
  if (it == codes.end() || it->first != c) return std::nullopt;
  return it->second;
}

// The lead byte carries the length and the top bits, each further byte six more. U+20A7 becomes E2
// 82 A7. Surrogates are not refused here, unlike in nextUtf8.
void appendUtf8(std::string& out, char32_t c) {
  assert(c <= 0x10FFFF);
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
}

// A code that has no small partner in the page comes back unchanged, as do digits, signs and small
// letters.
unsigned char cp437Lower(unsigned char code) {
  static const std::array<unsigned char, 256> lower = [] {
    std::array<unsigned char, 256> table{};
    for (size_t c = 0; c < table.size(); ++c) table[c] = static_cast<unsigned char>(c);
    for (unsigned char c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<unsigned char>(c - 'A' + 'a');
    // Capital, small: the pairs that have both letters in the code page.
    constexpr std::pair<unsigned char, unsigned char> pairs[] = {
        {0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82}, {0x8E, 0x84}, {0x8F, 0x86},
        {0x92, 0x91}, {0x99, 0x94}, {0xA5, 0xA4}, {0xE4, 0xE5}, {0xE8, 0xED}};
    for (const auto& [capital, small] : pairs) table[capital] = small;
    return table;
  }();
  return lower[code];
}

std::string utf8Of(char32_t c) {
  std::string out;
  appendUtf8(out, c);
  return out;
}

std::string codePointName(char32_t c) {
  // Room for "U+", the eight hex digits a 32-bit value can need, and the final zero. Shorter
  // values are padded to four digits: 0xE9 gives U+00E9.
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

// Requires i < bytes.size(). Each call moves `i` on by at least one byte, so a loop over broken
// input still ends.
char32_t nextUtf8(std::string_view bytes, size_t& i) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  int extra;
  char32_t value;
  // The smallest value that needs this length; anything below it is an overlong form, refused at
  // the end.
  char32_t least;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, value = lead & 0x07, least = 0x10000;
  } else {
    ++i;
    return NO_CHARACTER;
  }
  // The last continuation byte would lie at i + extra. When the text is cut short, only the lead
  // byte is skipped.
  if (i + static_cast<size_t>(extra) >= bytes.size()) {
    ++i;
    return NO_CHARACTER;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
    if ((next & 0xC0) != 0x80) {
      // Skips the lead byte alone, so that the byte that broke the sequence is read afresh: in C3
      // 41 the 41 still comes out as "A".
      ++i;
      return NO_CHARACTER;
    }
    value = (value << 6) | (next & 0x3F);
  }
  // The sequence is well formed by now, so it is passed over whole even if its value is refused:
  // C0 80 decodes to 0, below 0x80, and gives one NO_CHARACTER for both bytes.
  i += static_cast<size_t>(extra) + 1;
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return NO_CHARACTER;
  return value;
}

std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  appendCp437AsUtf8(out, bytes);
  return out;
}

// `bytes` must not view into `out`, whose storage may move as it grows.
void appendCp437AsUtf8(std::string& out, std::string_view bytes) {
  const platform::GlyphTable& glyphs = cp437Glyphs();
  size_t at = 0;
  while (at < bytes.size()) {
    // Printable ASCII, most of a database's text, is its own UTF-8: a run of it goes at once,
    // found eight bytes at a time.
    size_t end = at;
    while (end + 8 <= bytes.size() && allPrintableAscii(bytes.data() + end)) end += 8;
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) - 32u < 95u) ++end;
    out.append(bytes.data() + at, end - at);
    if (end == bytes.size()) break;
    // The run stopped at a code below 32 or above 126, which goes through the table one at a time.
    const platform::Glyph& glyph = glyphs[static_cast<unsigned char>(bytes[end])];
    out.append(glyph.utf8.data(), glyph.utf8Length);
    at = end + 1;
  }
}

const platform::GlyphTable& cp437Glyphs() {
  static const platform::GlyphTable glyphs = [] {
    platform::GlyphTable table{};
    for (size_t code = 0; code < table.size(); ++code) {
      std::string utf8;
      appendUtf8(utf8, CP437[code]);
      table[code].character = CP437[code];
      table[code].utf8Length = static_cast<unsigned char>(utf8.size());
      std::copy(utf8.begin(), utf8.end(), table[code].utf8.begin());
    }
    return table;
  }();
  return glyphs;
}

}  // namespace vellumo
