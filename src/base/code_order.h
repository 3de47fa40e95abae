// Character-code order, the one order of texts in the module: unsigned character codes from
// the first character on, and where one text begins the other, the shorter first. The keys
// are sorted in it and the dialogue's key ranges are checked by it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vellumo {

// Whether a comes before b, for two texts that agree on their first `from` characters (the
// sort knows they do). Eight characters at a time are compared as one big-endian number,
// whose order is that of its bytes. Requires: from <= the length of each.
inline bool codeOrderLessFrom(std::string_view a, std::string_view b, size_t from) {
  const size_t n = std::min(a.size(), b.size());
  const char* x = a.data();
  const char* y = b.data();
  size_t i = from;
  for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) {
    uint64_t u;
    uint64_t v;
    std::memcpy(&u, x + i, sizeof u);
    std::memcpy(&v, y + i, sizeof v);
    if (u != v) {
      if constexpr (std::endian::native == std::endian::little) {
        u = __builtin_bswap64(u);
        v = __builtin_bswap64(v);
      }
      return u < v;
    }
  }
  for (; i < n; ++i) {
    if (x[i] != y[i]) return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[i]);
  }
  return a.size() < b.size();
}

// Whether a comes before b.
inline bool codeOrderLess(std::string_view a, std::string_view b) {
  return codeOrderLessFrom(a, b, 0);
}

}  // namespace vellumo
