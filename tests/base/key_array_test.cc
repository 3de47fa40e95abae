#include "base/key_array.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/slot_texts.h"

namespace vellumo {
namespace {

TEST(KeyArray, SlotsKeepTheirTextsWhenALongerTextWidensThem) {
  KeyArray keys;
  keys[1] = "AB0001";
  keys[2] = std::string("\0\0X", 3);
  keys[MAX_RECORDS] = "Z2000";
  const size_t narrow = keys.width();
  keys[3] = std::string(41, 'c');
  EXPECT_LT(narrow, keys.width());
  EXPECT_EQ("", keys[0]);
  EXPECT_EQ("AB0001", keys[1]);
  EXPECT_EQ(std::string("\0\0X", 3), keys[2]);
  EXPECT_EQ(std::string(41, 'c'), keys[3]);
  EXPECT_EQ("", keys[4]);
  EXPECT_EQ("Z2000", keys[MAX_RECORDS]);
  // A shorter text in a wide slot shows only its own characters.
  keys[3] = "D";
  EXPECT_EQ("D", keys[3]);
  EXPECT_EQ(1u, keys[3].size());
}

TEST(KeyArray, CopiesKeepTheirOwnTexts) {
  KeyArray keys;
  keys[1] = "ABC";
  keys[7] = "XYZ9";
  const KeyArray copy = keys;
  EXPECT_EQ(fakes::slotTexts(keys, 0), fakes::slotTexts(copy, 0));
  keys[7] = "XYZ8";
  EXPECT_EQ("XYZ9", copy[7]);
  keys.copySlot(1, 7);
  EXPECT_EQ("ABC", keys[7]);
  // A text taken from the array itself, also from the slot it goes to.
  keys[2] = std::string_view(keys[7]);
  keys[2] = std::string_view(keys[2]).substr(1);
  EXPECT_EQ("BC", keys[2]);
}

TEST(KeyArray, KeysWidenedToEntriesKeepTheirTexts) {
  // Keys of 17 characters, then batch entries of 18 over the first 500: the slots widen in
  // the room they have, the texts moving up from the last slot.
  KeyArray keys;
  for (int slot = 1; slot <= MAX_RECORDS; ++slot)
    keys[slot] = std::string(13, static_cast<char>('A' + slot % 26)) + std::to_string(1000 + slot);
  for (int slot = 1; slot <= BATCH_SIZE; slot += 7)
    keys[slot] = std::string(14, static_cast<char>('a' + slot % 26)) + std::to_string(1000 + slot);
  for (int slot = 1; slot <= MAX_RECORDS; ++slot) {
    const bool entry = slot <= BATCH_SIZE && (slot - 1) % 7 == 0;
    const std::string expected =
        std::string(entry ? 14 : 13, static_cast<char>((entry ? 'a' : 'A') + slot % 26)) +
        std::to_string(1000 + slot);
    ASSERT_EQ(expected, keys[slot]) << slot;
  }
}

}  // namespace
}  // namespace vellumo
