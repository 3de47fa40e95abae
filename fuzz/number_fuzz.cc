// The number reading rule over arbitrary text: readNumber, toWholeNumber and readWholeNumber
// agree, a value read is finite, and a whole number's own number text reads back as itself.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/number_text.h"
#include "fuzz/fuzz_support.h"

using namespace vellumo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const StopSite stopHere{0x00FF, 0x0001};

  double value = 0;
  const bool read = fuzz::endsDefined([&] { value = readNumber(text, stopHere); });
  if (read) fuzz::require(std::isfinite(value), "a number read is finite");

  int16_t whole = 0;
  const bool wholeRead = read && fuzz::endsDefined([&] { whole = toWholeNumber(value, stopHere); });
  int16_t direct = 0;
  const bool directRead = fuzz::endsDefined([&] { direct = readWholeNumber(text, stopHere); });
  fuzz::require(directRead == wholeRead, "readWholeNumber stops exactly when its parts do");
  if (!directRead) return 0;
  fuzz::require(direct == whole, "readWholeNumber is toWholeNumber of readNumber");
  fuzz::require(std::fabs(value - whole) <= 0.5, "rounded to the nearest whole number");

  const std::string own = numberText(whole);
  fuzz::require(readWholeNumber(own, stopHere) == whole, "number text reads back");
  if (std::isfinite(static_cast<float>(value))) (void)numberText(static_cast<float>(value));
  return 0;
}
