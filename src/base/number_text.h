// Numbers as text: the number text of whole and single-precision numbers, the write form of
// a whole number, the number reading rule, and the checked way back to a 16-bit whole number.
// Stops with "Overflow".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/fatal_stop.h"

namespace vellumo {

// A blank (or "-") and the digits: 0 -> " 0", -5 -> "-5".
std::string numberText(int16_t value);
// Sign position and at most 7 significant digits, rounded half up on the eighth; fixed form
// while the last digit is worth at least 10^-7 and there are at most 7 digits before the
// point, else exponent form: 0.5f -> " .5", 1e7f -> " 1E+07", 1.5e-8f -> " 1.5E-08".
// Requires: value is finite.
std::string numberText(float value);
// The number text without the blank sign position: 0 -> "0", -120 -> "-120".
std::string writeFormNumber(int value);

// The value of a text by the number reading rule: blanks, tabs and line feeds ignored
// wherever they stand; an optional sign; digits with at most one point; then an exponent
// (E or D, either case, optional sign) or one of %, # and ! ending the number; any other
// character ends it. "&H" starts a hexadecimal number, "&O" or "&" and a digit an octal one,
// read as 16 bits in two's complement (&HFFFF is -1). No digits at all gives 0.
// Stops with "Overflow" at `site` for a written exponent above 38, a value too large to hold
// or a hexadecimal or octal number beyond 16 bits; an exponent below -55 gives 0.
double readNumber(std::string_view text, StopSite site);

// readNumber followed by toWholeNumber, with one stop for both: "Overflow" at `site`.
int16_t readWholeNumber(std::string_view text, StopSite site);

// Rounds to nearest, halves away from zero (2.5 -> 3, -2.5 -> -3). Outside -32768 to 32767
// stops with "Overflow".
int16_t toWholeNumber(double value, StopSite site);

}  // namespace vellumo
