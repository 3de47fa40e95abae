/*
 * Converts whole numbers with std::to_string; numberText puts a blank where a minus sign would
 * stand, so 5 gives " 5" and -5 gives "-5".
 */
#include "run/number_text.h"

namespace vellumo {

std::string numberText(int16_t value) {
  return (value < 0 ? "" : " ") + std::to_string(value);
}
std::string numberText(float) { return " 0"; }
std::string writeFormNumber(int value) { return std::to_string(value); }
double readNumber(std::string_view, StopSite) { return 0; }
int16_t toWholeNumber(double value, StopSite) { return static_cast<int16_t>(value); }
int16_t checkedWhole(int value, StopSite) { return static_cast<int16_t>(value); }

}  // namespace vellumo
