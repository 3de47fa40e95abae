#include "sort/shell_sort.h"

#include <array>
#include <cassert>
#include <cstdint>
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
        if (keys[k] < held) break;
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
