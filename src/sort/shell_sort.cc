#include "sort/shell_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "base/code_order.h"

namespace vellumo {

namespace {

constexpr int GAP_SLOTS = 7;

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

// A slot as the passes see it, in sixteen bytes: the first fourteen characters of its text
// as a big-endian number of 112 bits (zero bytes after a shorter text), and in the last two
// bytes the slot the text stands in before the sort. Where two heads differ they order their
// texts as the texts themselves would; where they are equal the texts decide.
struct SortSlot {
  uint64_t high;  // characters 1 to 8
  uint64_t low;   // characters 9 to 14, then the slot

  int slot() const { return static_cast<int>(low & SLOT_MASK); }
  void setSlot(int slot) { low = (low & ~SLOT_MASK) | static_cast<uint64_t>(slot); }

  static constexpr uint64_t SLOT_MASK = 0xffff;
};

constexpr size_t HEAD_BYTES = 14;
static_assert(MAX_RECORDS <= SortSlot::SLOT_MASK);

SortSlot sortSlotOf(std::string_view text, int slot) {
  uint64_t high;
  uint64_t low;
  if (text.size() >= 2 * sizeof(uint64_t)) {
    // Straight from the text: no copy through a buffer that the loads would wait for.
    std::memcpy(&high, text.data(), sizeof high);
    std::memcpy(&low, text.data() + sizeof high, sizeof low);
  } else {
    unsigned char bytes[2 * sizeof(uint64_t)] = {};
    // An empty slot may have no room at all yet, and memcpy takes no null pointer.
    if (!text.empty()) std::memcpy(bytes, text.data(), std::min(text.size(), HEAD_BYTES));
    std::memcpy(&high, bytes, sizeof high);
    std::memcpy(&low, bytes + sizeof high, sizeof low);
  }
  if constexpr (std::endian::native == std::endian::little) {
    high = __builtin_bswap64(high);
    low = __builtin_bswap64(low);
  }
  return {high, (low & ~SortSlot::SLOT_MASK) | static_cast<uint64_t>(slot)};
}

// The texts of two slots whose heads are equal: kept out of the passes' loop, which it would
// otherwise crowd out of the registers.
[[gnu::noinline]] bool textComesBefore(const KeyArray& keys, const SortSlot& a, const SortSlot& b) {
  const std::string_view x = keys[static_cast<size_t>(a.slot())];
  const std::string_view y = keys[static_cast<size_t>(b.slot())];
  return codeOrderLessFrom(x, y, x.size() >= HEAD_BYTES && y.size() >= HEAD_BYTES ? HEAD_BYTES : 0);
}

// Whether slot a's text comes before slot b's in character-code order.
inline bool comesBefore(const SortSlot& a, const SortSlot& b, const KeyArray& keys) {
  if (a.high != b.high) [[likely]]
    return a.high < b.high;
  const uint64_t x = a.low & ~SortSlot::SLOT_MASK;
  const uint64_t y = b.low & ~SortSlot::SLOT_MASK;
  if (x != y) return x < y;
  return textComesBefore(keys, a, b);
}

// Puts the texts where the passes have put their slots: slot i receives the text that stood
// in slots[i].slot, each text moved once along its cycle, the first of the cycle held out.
void moveIntoPlace(KeyArray& keys, std::array<SortSlot, MAX_RECORDS + 1>& slots, int n) {
  std::string held;
  for (int i = 1; i <= n; ++i) {
    if (slots[i].slot() == i) continue;
    held.assign(keys[static_cast<size_t>(i)]);
    int to = i;
    while (slots[to].slot() != i) {
      const int from = slots[to].slot();
      keys.copySlot(static_cast<size_t>(from), static_cast<size_t>(to));
      slots[to].setSlot(to);
      to = from;
    }
    keys[static_cast<size_t>(to)] = held;
    slots[to].setSlot(to);
  }
}

}  // namespace

std::vector<int> shellGaps(int n) {
  assert(n >= 0 && n <= MAX_RECORDS);
  const GapPlan plan = planGaps(n);
  std::vector<int> gaps;
  for (int q = plan.passCount; q >= 1; --q) gaps.push_back(plan.gapTable[q + 1]);
  return gaps;
}

void shellSort(KeyArray& keys, int n, SortProgress& progress) {
  assert(n >= 0 && n <= MAX_RECORDS);
  assert(keys[0].empty());
  const GapPlan plan = planGaps(n);
  // The passes move slot numbers with the first characters of their texts beside them, so
  // most comparisons touch no text; the texts themselves move once, after the last pass.
  std::array<SortSlot, MAX_RECORDS + 1> slots;
  for (int i = 0; i <= n; ++i)
    slots[i] = sortSlotOf(std::as_const(keys)[static_cast<size_t>(i)], i);
  for (int q = plan.passCount; q >= 1; --q) {
    // The pass may take seconds; it is reported first, so its number is seen while it runs.
    progress.passBegins(q);
    const int g = plan.gapTable[q + 1];
    for (int j = g; j <= n; ++j) {
      const SortSlot held = slots[j];
      int k = j - g;
      // Equal keys are passed over; the scan always stops at slot 0, the empty text.
      while (k >= 0) {
        const SortSlot& at = slots[k];
        if (comesBefore(at, held, keys)) break;
        slots[k + g] = at;
        k -= g;
      }
      slots[k + g] = held;
    }
  }
  moveIntoPlace(keys, slots, n);
  progress.sortEnds();
}

}  // namespace vellumo
