/*
 * Checks the mapping from code page 437 bytes to Unicode in three ways: sample codes against fixed
 * glyphs, printable ASCII against itself, and the codes from 1 up for repeated glyphs.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace vellumo::platform {
namespace {

TEST(Cp437, GlyphsOfTheGraphicAndControlCodes) {
  const struct {
    unsigned char code;
    char32_t glyph;
  } cases[] = {
      {0, U' '},        {1, U'\u263A'},   {7, U'\u2022'},   {13, U'\u266A'},  {17, U'\u25C4'},
      {27, U'\u2190'},  {31, U'\u25BC'},  {32, U' '},       {65, U'A'},       {122, U'z'},
      {126, U'~'},      {127, U'\u2302'}, {128, U'\u00C7'}, {176, U'\u2591'}, {196, U'\u2500'},
      {201, U'\u2554'}, {219, U'\u2588'}, {224, U'\u03B1'}, {254, U'\u25A0'}, {255, U'\u00A0'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<uint32_t>(c.glyph), static_cast<uint32_t>(cp437ToUnicode(c.code)))
        << "code " << int{c.code};
}

TEST(Cp437, PrintableAsciiShowsItself) {
  // 127 stays out because it shows as U+2302, not as itself.
  for (int code = 32; code < 127; ++code)
    EXPECT_EQ(static_cast<char32_t>(code), cp437ToUnicode(static_cast<unsigned char>(code)))
        << code;
}

// Two codes sharing a glyph would make the screen ambiguous; only 0 and 32 are both blank.
TEST(Cp437, EveryOtherCodeHasAGlyphOfItsOwn) {
  std::map<char32_t, int> firstCode;
  for (int code = 1; code < 256; ++code) {
    if (code == 32) continue;
    // emplace leaves the first entry in place on a repeat, so at->second names the earlier code
    // with the same glyph.
    const auto [at, isNew] =
        firstCode.emplace(cp437ToUnicode(static_cast<unsigned char>(code)), code);
    EXPECT_TRUE(isNew) << code << " shows like " << at->second;
  }
}

}  // namespace
}  // namespace vellumo::platform
