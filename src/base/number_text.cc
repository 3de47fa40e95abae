#include "base/number_text.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vellumo {

namespace {

constexpr int SIGNIFICANT_DIGITS = 7;
constexpr int LOWEST_FIXED_EXPONENT = -7;  // the last digit of a fixed form is worth 10^-7 or more
constexpr int HIGHEST_EXPONENT = 38;       // a written exponent above this overflows
constexpr int LOWEST_EXPONENT = -55;       // a written exponent below this gives 0
constexpr int EXPONENT_CEILING = 100000;   // exponent digits stop counting here
constexpr uint32_t SIXTEEN_BITS = 0xFFFF;

// Enough digits after the point that every float prints exactly: its exact decimal expansion
// has at most 112 significant digits, so nothing is rounded before the eighth digit is seen.
constexpr int EXACT_PRECISION = 120;
// Whole values below this have at most SIGNIFICANT_DIGITS digits.
constexpr float WHOLE_DIGITS_LIMIT = 1e7f;

struct Reading {
  double value = 0;
  bool overflow = false;
};

// Walks a text the way the number reading rule sees it: blanks, tabs and line feeds are not
// there at all.
class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : text_(text) {}

  // The next character that counts, or -1 at the end.
  int peek() {
    while (position_ < text_.size() && ignored(text_[position_])) ++position_;
    return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : -1;
  }
  void take() { ++position_; }

 private:
  static bool ignored(char c) { return c == ' ' || c == '\t' || c == '\n'; }

  std::string_view text_;
  size_t position_ = 0;
};

bool isDigit(int c) { return c >= '0' && c <= '9'; }
int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// The value of a digit in `radix`, or -1.
int digitValue(int c, int radix) {
  int value = -1;
  if (isDigit(c))
    value = c - '0';
  else if (upper(c) >= 'A' && upper(c) <= 'F')
    value = upper(c) - 'A' + 10;
  return value < radix ? value : -1;
}

// After "&": H and hexadecimal digits, or O (or nothing) and octal digits, as 16 bits in two's
// complement.
Reading readRadixNumber(NumberScanner& scan) {
  int radix = 8;
  if (upper(scan.peek()) == 'H') {
    radix = 16;
    scan.take();
  } else if (upper(scan.peek()) == 'O') {
    scan.take();
  } else if (!isDigit(scan.peek())) {
    return {};
  }
  uint32_t bits = 0;
  for (int digit; (digit = digitValue(scan.peek(), radix)) >= 0; scan.take()) {
    bits = bits * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
    if (bits > SIXTEEN_BITS) return {0, true};
  }
  return {static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(bits))), false};
}

Reading readDecimalNumber(NumberScanner& scan) {
  std::string digits;  // significant digits, no leading zeros, no point
  int fractionDigits = 0;
  bool anyDigit = false;
  bool point = false;
  for (int c = scan.peek();; c = scan.peek()) {
    if (isDigit(c)) {
      anyDigit = true;
      if (!digits.empty() || c != '0') digits.push_back(static_cast<char>(c));
      if (point) ++fractionDigits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    scan.take();
  }
  if (!anyDigit) return {};

  int exponent = 0;
  const int marker = upper(scan.peek());
  if (marker == 'E' || marker == 'D') {
    scan.take();
    bool negative = false;
    if (scan.peek() == '+' || scan.peek() == '-') {
      negative = scan.peek() == '-';
      scan.take();
    }
    for (; isDigit(scan.peek()); scan.take())
      if (exponent < EXPONENT_CEILING) exponent = exponent * 10 + (scan.peek() - '0');
    if (negative) exponent = -exponent;
  }
  if (exponent > HIGHEST_EXPONENT) return {0, true};
  if (exponent < LOWEST_EXPONENT || digits.empty()) return {};

  const int scale = exponent - fractionDigits;
  const std::string scientific = digits + "e" + std::to_string(scale);
  // strtod, not std::from_chars, whose C++ library code brings in the maths library for its
  // rounding mode: the text is digits, "e" and a whole number, which both read alike in the
  // C locale (the programs never set LC_NUMERIC), correctly rounded.
  errno = 0;
  const double value = std::strtod(scientific.c_str(), nullptr);
  if (errno == ERANGE && (value == 0 || std::isinf(value))) {
    // Too large or too small for a double: the place of the leading digit tells which.
    if (static_cast<long>(digits.size()) - 1 + scale > 0) return {0, true};
    return {};
  }
  return {value, false};
}

Reading readByRule(std::string_view text) {
  NumberScanner scan(text);
  bool negative = false;
  if (scan.peek() == '+' || scan.peek() == '-') {
    negative = scan.peek() == '-';
    scan.take();
  }
  Reading reading;
  if (scan.peek() == '&') {
    scan.take();
    reading = readRadixNumber(scan);
  } else {
    reading = readDecimalNumber(scan);
  }
  if (negative) reading.value = -reading.value;
  return reading;
}

// Rounded to nearest, halves away from zero, as std::round, which would bring in the maths
// library for this one call. Only values within 16 bits matter to the caller: a value
// beyond a billion (or not a number) is handed back as it is.
double roundedHalfAway(double value) {
  if (!(value > -1e9 && value < 1e9)) return value;
  // Toward zero; what is left is exact, for a value and its whole part have one exponent.
  const double whole = static_cast<double>(static_cast<long long>(value));
  const double rest = value - whole;
  if (rest >= 0.5) return whole + 1;
  if (rest <= -0.5) return whole - 1;
  return whole;
}

// Rounded to nearest, halves away from zero, when that lies in 16 bits.
bool roundsToWhole(double value, int16_t& whole) {
  const double rounded = roundedHalfAway(value);
  if (!(rounded >= INT16_MIN && rounded <= INT16_MAX)) return false;
  whole = static_cast<int16_t>(rounded);
  return true;
}

}  // namespace

std::string numberText(int16_t value) { return (value < 0 ? "" : " ") + std::to_string(value); }

std::string numberText(float value) {
  assert(std::isfinite(value));
  if (value == 0) return " 0";
  const std::string sign = value < 0 ? "-" : " ";
  // A whole value of at most seven digits is exact in single precision and shows as its
  // digits, as numberText(int16_t) shows a whole number (the estimates are such values).
  const float magnitude = std::fabs(value);
  if (magnitude < WHOLE_DIGITS_LIMIT && magnitude == std::floor(magnitude)) {
    return sign + std::to_string(static_cast<long>(magnitude));
  }

  // "d.ddd...e+XX": the exact decimal expansion of the value.
  char expansion[EXACT_PRECISION + 16];
  std::snprintf(expansion, sizeof expansion, "%.*e", EXACT_PRECISION,
                std::fabs(static_cast<double>(value)));
  int leadExponent = std::atoi(std::strchr(expansion, 'e') + 1);
  long significand = expansion[0] - '0';
  for (int i = 2; i <= SIGNIFICANT_DIGITS; ++i)
    significand = significand * 10 + (expansion[i] - '0');
  if (expansion[SIGNIFICANT_DIGITS + 1] >= '5') ++significand;
  if (significand == 10000000) {
    significand = 1000000;
    ++leadExponent;
  }
  std::string digits = std::to_string(significand);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const int d = static_cast<int>(digits.size());
  const int lastExponent = leadExponent - (d - 1);  // what the last digit is worth
  const int p = d + lastExponent;                   // digits before the point
  if (lastExponent >= LOWEST_FIXED_EXPONENT && p <= SIGNIFICANT_DIGITS) {
    if (p <= 0) return sign + "." + std::string(static_cast<size_t>(-p), '0') + digits;
    if (p < d) return sign + digits.substr(0, p) + "." + digits.substr(p);
    return sign + digits + std::string(static_cast<size_t>(p - d), '0');
  }
  std::string text = sign + digits.substr(0, 1);
  if (d > 1) text += "." + digits.substr(1);
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", leadExponent < 0 ? '-' : '+',
                std::abs(leadExponent));
  return text + exponent;
}

std::string writeFormNumber(int value) { return std::to_string(value); }

double readNumber(std::string_view text, StopSite site) {
  const Reading reading = readByRule(text);
  if (reading.overflow) fatalStop(StopMessage::overflow, site);
  return reading.value;
}

int16_t readWholeNumber(std::string_view text, StopSite site) {
  return toWholeNumber(readNumber(text, site), site);
}

int16_t toWholeNumber(double value, StopSite site) {
  int16_t whole = 0;
  if (!roundsToWhole(value, whole)) fatalStop(StopMessage::overflow, site);
  return whole;
}

}  // namespace vellumo
