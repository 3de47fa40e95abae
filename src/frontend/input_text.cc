/*
 * Decodes input bytes into characters and finds the code page 437 byte for each. The encoding
 * given at construction decides how bytes are read; store then tries the code page first and, with
 * transliteration on, the near-form table second. That table is built from the groups below on
 * first use and searched by halves afterwards. What can be stored neither way is left to the
 * caller to count.
 */
#include "frontend/input_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "base/code_page.h"
#include "frontend/text_codes.h"

namespace vellumo::frontend {

namespace {

// Code page 1252's bytes 0x80 to 0x9F; 0 where it leaves a byte undefined.
constexpr std::array<char32_t, 32> CP1252_HIGH = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

// The near forms, by the ASCII character that stands for each group. The man page lists the
// same table.
constexpr std::pair<char, const char*> NEAR_FORMS[] = {
    {'A', "ÀÁÂÃĀĂĄ"},
    {'a', "ãāăą"},
    {'C', "ĆĈĊČ"},
    {'c', "ćĉċč"},
    {'D', "ÐĎĐ"},
    {'d', "ðďđ"},
    {'E', "ÈÊËĒĔĖĘĚ"},
    {'e', "ēĕėęě"},
    {'G', "ĜĞĠĢ"},
    {'g', "ĝğġģ"},
    {'H', "ĤĦ"},
    {'h', "ĥħ"},
    {'I', "ÌÍÎÏĨĪĬĮİ"},
    {'i', "ĩīĭįı"},
    {'J', "Ĵ"},
    {'j', "ĵ"},
    {'K', "Ķ"},
    {'k', "ķ"},
    {'L', "ĹĻĽĿŁ"},
    {'l', "ĺļľŀł"},
    {'N', "ŃŅŇ"},
    {'n', "ńņň"},
    {'O', "ÒÓÔÕØŌŎŐŒ"},
    {'o', "õøōŏőœ"},
    {'R', "ŔŖŘ"},
    {'r', "ŕŗř"},
    {'S', "ŚŜŞŠ"},
    {'s', "śŝşš"},
    {'T', "ŢŤŦ"},
    {'t', "ţťŧ"},
    {'U', "ÙÚÛŨŪŬŮŰŲ"},
    {'u', "ũūŭůűų"},
    {'W', "Ŵ"},
    {'w', "ŵ"},
    {'Y', "ÝŶŸ"},
    {'y', "ýŷ"},
    {'Z', "ŹŻŽ"},
    {'z', "źżž"},
    {'x', "×"},
    {'|', "¦"},
    {'\'', "‘’‚‛′´"},
    {'"', "“”„‟″"},
    {'-', "‐‑‒–—―−"},
    {'<', "‹"},
    {'>', "›"},
    // The en, em, thin, hair and other typographic spaces, and the narrow no-break space.
    {' ', "\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A\u202F"},
};

struct Pair {
  char32_t c;
  unsigned char code;
};

// Every character that has a near form, sorted by character, in a table small enough to stay
// in the cache.
template <size_t N>
struct SortedTable {
  std::array<Pair, N> pairs{};
  // Entries in use, at the front of pairs. The rest stay zero and would break the ascending order
  // find relies on, so searching stops here.
  size_t size = 0;
  std::optional<unsigned char> find(char32_t c) const {
    const auto end = pairs.begin() + static_cast<std::ptrdiff_t>(size);
    const auto it =
        std::lower_bound(pairs.begin(), end, c, [](const Pair& p, char32_t x) { return p.c < x; });
    // The search gives the first entry not below c, which may be a larger character or the end, so
    // both are ruled out before the code is taken.
    if (it == end || it->c != c) return std::nullopt;
    return it->code;
  }
};

// Built once, at the first call, and shared by every later one.
const SortedTable<256>& nearTable() {
  static const SortedTable<256> table = [] {
    SortedTable<256> t;
    for (const auto& [ascii, chars] : NEAR_FORMS) {
      const std::string_view text(chars);
      size_t i = 0;
      // nextUtf8 moves i past each character, so a group adds one entry a character. Nothing
      // checks the array's bounds: the groups together must stay within 256 characters.
      while (i < text.size())
        t.pairs[t.size++] = {nextUtf8(text, i), static_cast<unsigned char>(ascii)};
    }
    // The groups are ordered by their ASCII form, not by the characters in them, so the filled
    // part is sorted for the binary search.
    std::sort(t.pairs.begin(), t.pairs.begin() + static_cast<std::ptrdiff_t>(t.size),
              [](const Pair& a, const Pair& b) { return a.c < b.c; });
    return t;
  }();
  return table;
}

}  // namespace

std::optional<Encoding> encodingNamed(std::string_view name) {
  std::string lower;
  // tolower is undefined for negative values, which a plain char above 0x7F can be; hence the cast
  // to unsigned char first.
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "utf-8" || lower == "utf8") return Encoding::utf8;
  if (lower == "latin1" || lower == "latin-1" || lower == "iso-8859-1") return Encoding::latin1;
  if (lower == "cp1252" || lower == "windows-1252") return Encoding::cp1252;
  if (lower == "cp437") return Encoding::cp437;
  return std::nullopt;
}

const char* encodingName(Encoding encoding) {
  switch (encoding) {
    case Encoding::utf8:
      return "utf-8";
    case Encoding::latin1:
      return "latin1";
    case Encoding::cp1252:
      return "cp1252";
    // Leaves the switch for the return below it, so that every path returns a name.
    case Encoding::cp437:
      break;
  }
  return "cp437";
}

// '\0' can mean "none" because no group stands for that character.
char nearForm(char32_t c) {
  const std::optional<unsigned char> ascii = nearTable().find(c);
  return ascii ? static_cast<char>(*ascii) : '\0';
}

char32_t InputText::byteCharacter(unsigned char byte) const {
  // Only these 32 bytes differ from Latin-1: 0x80 reads entry 0 and gives U+20AC, while 0x81 finds
  // 0 and gives NO_CHARACTER.
  if (encoding_ == Encoding::cp1252 && byte >= 0x80 && byte <= 0x9F) {
    const char32_t c = CP1252_HIGH[byte - 0x80];
    return c == 0 ? NO_CHARACTER : c;
  }
  return byte;  // Latin-1 is the first 256 characters
}

// On failure neither out nor result is changed; convert does the counting of missing characters.
bool InputText::store(char32_t c, std::string& out, Result& result) const {
  if (const std::optional<unsigned char> code = cp437Code(c)) {
    out += static_cast<char>(*code);
    return true;
  }
  // Reached only when the code page has no code for c, so a letter it does hold keeps its accent.
  // U+0141, which it lacks, becomes 'L' and adds one to replaced.
  if (transliterate_) {
    if (const char near = nearForm(c)) {
      out += near;
      ++result.replaced;
      return true;
    }
  }
  return false;
}

std::string InputText::utf8(std::string_view bytes) const {
  // Has to come first: nextCharacter would read these bytes as Latin-1.
  if (encoding_ == Encoding::cp437) return cp437ToUtf8(bytes);
  std::string out;
  size_t i = 0;
  while (i < bytes.size()) {
    const char32_t c = nextCharacter(bytes, i);
    out += utf8Of(c == NO_CHARACTER ? U'\uFFFD' : c);
  }
  return out;
}

}  // namespace vellumo::frontend
