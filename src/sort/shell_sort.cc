#include "sort/shell_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace vellumo {

namespace {

constexpr int GAP_SLOTS = 7;
constexpr int PASS_ROW = 11;
constexpr int PASS_COLUMN = 18;  // the sign position; the digit stands in the next column

// Slots 1 to GAP_SLOTS are used; pass q takes the gap in slot q + 1.
struct GapPlan {
  std::array<int16_t, GAP_SLOTS + 1> gapTable{};
  int passCount = 0;
};

GapPlan planGaps(int n) {
  GapPlan plan;
  plan.gapTable[1] = 0;
  for (int i = 1; i < GAP_SLOTS; ++i) plan.gapTable[i + 1] = 4 * plan.gapTable[i] + 1;
  // The largest slot not above half of n, the half taken exactly: n = 10 qualifies 5, 9 not.
  for (int i = 1; i < GAP_SLOTS; ++i) {
    if (2 * plan.gapTable[i + 1] <= n) plan.passCount = i;
  }
  if (plan.passCount >= 1) plan.gapTable[plan.passCount + 1] = static_cast<int16_t>(n / 5 + 1);
  // The last pass always has gap 1; with one pass this replaces the first gap.
  plan.gapTable[2] = 1;
  return plan;
}

// Character-code order, as std::string's operator<: unsigned codes, and where one text begins
// the other, the shorter first. Eight characters at a time are compared as one big-endian
// number, whose order is that of its bytes; keys and entries mostly differ within the first
// eight.
inline bool codeOrderLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  const char* x = a.data();
  const char* y = b.data();
  size_t i = 0;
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

}  // namespace

std::vector<int> shellGaps(int n) {
  assert(n >= 0 && n <= MAX_RECORDS);
  const GapPlan plan = planGaps(n);
  std::vector<int> gaps;
  for (int q = plan.passCount; q >= 1; --q) gaps.push_back(plan.gapTable[q + 1]);
  return gaps;
}

void shellSort(KeyArray& keys, int n, TextScreen& screen) {
  assert(n >= 0 && n <= MAX_RECORDS);
  assert(keys[0].empty());
  const GapPlan plan = planGaps(n);
  for (int q = plan.passCount; q >= 1; --q) {
    screen.moveTo(PASS_ROW, PASS_COLUMN);
    screen.writeNumber(static_cast<int16_t>(q));
    screen.lineEnd();
    // The pass may take seconds; the user sees its number while it runs.
    screen.present();
    const int g = plan.gapTable[q + 1];
    for (int j = g; j <= n; ++j) {
      std::string held = std::move(keys[j]);
      int k = j - g;
      // Equal keys are passed over; the scan always stops at slot 0, the empty text.
      while (k >= 0) {
        if (codeOrderLess(keys[k], held)) break;
        keys[k + g] = std::move(keys[k]);
        k -= g;
      }
      keys[k + g] = std::move(held);
    }
  }
  screen.moveTo(PASS_ROW, PASS_COLUMN + 1);
  screen.write(" ");
  screen.lineEnd();
  screen.present();
}

}  // namespace vellumo
