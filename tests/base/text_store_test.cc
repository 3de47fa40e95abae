#include "base/text_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "base/fatal_stop.h"

namespace vellumo {
namespace {

std::string stopLineOf(TextStore& store, size_t oldLength, size_t newLength) {
  try {
    store.replaceText(oldLength, newLength);
  } catch (const FatalStop& stop) {
    return stop.line();
  }
  return "no stop";
}

TEST(TextStore, ATextTakesItsLengthPlusTwoRoundedUpToEven) {
  const struct {
    size_t length;
    // For a length of 3, 3 + 2 = 5 is rounded up to 6.
    int cost;
  } cases[] = {{0, 2}, {1, 4}, {2, 4}, {3, 6}, {4, 6}, {20, 22}, {255, 258}, {32767, 32770}};
  for (const auto& c : cases) EXPECT_EQ(c.cost, TextStore::cost(c.length)) << c.length;
}

TEST(TextStore, HoldsTextsUpToItsLastEvenByte) {
  TextStore store;
  EXPECT_EQ(49903, store.capacity());
  store.takeText(49900);  // 49,902 bytes: the odd last byte can never be used
  EXPECT_EQ(49902, store.used());
  store.takeText(0);  // an empty text is not kept in the store
  EXPECT_EQ(49902, store.used());
  // One character costs 4, and 49902 + 4 exceeds the capacity of 49903.
  EXPECT_EQ("Out of string space at address 000A:0001", stopLineOf(store, 0, 1));
  EXPECT_EQ(49902, store.used());
  store.releaseText(49900);
  EXPECT_EQ(0, store.used());
}

TEST(TextStore, ReplacingATextGivesItsRoomBack) {
  TextStore store(100);
  store.takeText(48);                               // 50
  store.takeText(46);                               // 48, so 98 in all
  EXPECT_EQ("no stop", stopLineOf(store, 46, 45));  // 48 again
  EXPECT_EQ(98, store.used());
  EXPECT_EQ("no stop", stopLineOf(store, 45, 48));  // 50: the store is exactly full
  EXPECT_EQ(100, store.used());
  // The old text's 50 bytes count as free, but 49 characters need 52, which would make 102 of 100.
  EXPECT_EQ("Out of string space at address 000A:0001", stopLineOf(store, 48, 49));
  EXPECT_EQ(100, store.used());
  EXPECT_EQ("no stop", stopLineOf(store, 48, 0));
  // Only the other text's 50 bytes remain: an empty text uses nothing here, although cost(0) is 2.
  EXPECT_EQ(50, store.used());
}

TEST(TextStore, KeysAreAccountedAsTheyAreStored) {
  KeyArray keys;
  TextStore store(30);
  const auto storeKey = [](KeyArray& keys, TextStore& store, int slot, const std::string& text) {
    // Room is taken before a character is copied, so a stop here leaves the slot's former key
    // intact.
    char* out = takeKeyRoom(keys, store, slot, text.size());
    std::copy(text.begin(), text.end(), out);
  };
  storeKey(keys, store, 1, std::string(10, 'a'));  // 12
  storeKey(keys, store, 2, std::string(12, 'b'));  // 14
  EXPECT_EQ(26, store.used());
  storeKey(keys, store, 1, std::string(11, 'c'));  // 12 becomes 14
  EXPECT_EQ(28, store.used());
  EXPECT_EQ(std::string(11, 'c'), keys[1]);
  try {
    // This key needs 18 bytes in place of 14, and 28 - 14 + 18 = 32 exceeds 30.
    storeKey(keys, store, 2, std::string(15, 'd'));
    ADD_FAILURE() << "no stop";
  } catch (const FatalStop& stop) {
    EXPECT_EQ("Out of string space at address 000A:0001", stop.line());
  }
  EXPECT_EQ(std::string(12, 'b'), keys[2]);
  EXPECT_EQ(28, store.used());
  releaseKey(keys, store, 1);
  EXPECT_EQ("", keys[1]);
  EXPECT_EQ(14, store.used());
  EXPECT_EQ("", keys[0]);
}

TEST(TextStore, FileBuffersThatDoNotFitStopWithOutOfMemory) {
  TextStore store(300);
  store.takeBuffer(128);  // 130
  store.takeBuffer(128);  // 260
  try {
    // A third buffer would bring the total to 390 of 300. Buffers share the count with texts but
    // stop with a message and site of their own.
    store.takeBuffer(128);
    ADD_FAILURE() << "no stop";
  } catch (const FatalStop& stop) {
    EXPECT_EQ("Out of memory at address 000A:0002", stop.line());
  }
  EXPECT_EQ(260, store.used());
  store.releaseBuffer(128);
  EXPECT_EQ(130, store.used());
}

// What the readings that keep no run's texts take from the unlimited store, each without a
// stop and counted exactly: the buffers of the longest records and index records, every name
// a header can hold, and far more than any database needs.
TEST(TextStore, TheUnlimitedStoreTakesWhatAnyDatabaseNeeds) {
  const struct {
    const char* what;
    size_t bytes;
    int count;
    bool buffer;  // else a text
  } cases[] = {
      {"the longest record's buffer, in each of three files", 32768, 3, true},
      {"the longest index record's", 2 * 42 + 4, 1, true},
      {"42 names of 255 characters", 255, 42, false},
      {"a gigabyte of buffers", 1000000, 1000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextStore store(UNLIMITED_STORE);
    for (int i = 0; i < c.count; ++i) {
      if (c.buffer) {
        store.takeBuffer(c.bytes);
      } else {
        store.takeText(c.bytes);
      }
    }
    EXPECT_EQ(static_cast<long long>(c.count) * TextStore::cost(c.bytes), store.used());
  }
  // Full, and a taking of as much again added to it, the sum is still an int.
  EXPECT_LE(2LL * UNLIMITED_STORE, static_cast<long long>(INT_MAX));
}

}  // namespace
}  // namespace vellumo
