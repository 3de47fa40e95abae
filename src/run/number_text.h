// Numbers as text: the number text of whole and single-precision numbers, the write form of
// a whole number, the number reading rule, and the checked way back to a 16-bit whole number.
// Stops with "Overflow".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "run/fatal_stop.h"

namespace vellumo {

// A blank (or "-") and the digits: 0 -> " 0", -5 -> "-5".
std::string numberText(int16_t value);
// Sign position and at most 7 significant digits, fixed or exponent form: 0.5f -> " .5",
// 1e7f -> " 1E+07".
std::string numberText(float value);
// The number text without the blank sign position: 0 -> "0", -120 -> "-120".
std::string writeFormNumber(int value);

// The value of a text by the number reading rule: blanks, tabs and line feeds ignored, &H/&O,
// E/D exponents, %, # and ! ending the number, no digits giving 0. An exponent above 38 stops
// with "Overflow" at `site`.
double readNumber(std::string_view text, StopSite site);

// Rounds to nearest, halves away from zero. Outside -32768 to 32767 stops with "Overflow".
int16_t toWholeNumber(double value, StopSite site);
// For arithmetic done in int that must come back to 16 bits.
int16_t checkedWhole(int value, StopSite site);

}  // namespace vellumo
