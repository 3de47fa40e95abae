/*
 * Checks the small text file kept beside an index to record the order it was sorted in.
 * orderFileBytes writes that order with a digest of the index, and readOrderFile turns the stored
 * bytes into an OrderFile whose kind tells missing, none, recorded and refused apart.
 * recordedOrder then gives the order back when the digest fits the present index and the header
 * still has the recorded fields; otherwise it returns nothing. The files live in a FakeDisk,
 * filled by name before each read.
 */
#include "frontend/order_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_disk.h"
#include "fakes/fixture_bytes.h"
#include "frontend/database.h"

namespace vellumo::frontend {
namespace {

using fakes::textBlock;

// The published test values of FNV-1a of 64 bits.
TEST(OrderFile, TheDigestIsFnv1aOf64Bits) {
  EXPECT_EQ(0xcbf29ce484222325ULL, indexDigest(""));
  // FNV-1a xors a byte in before it multiplies; multiplying first would give another value already
  // for this single byte.
  EXPECT_EQ(0xaf63dc4c8601ec8cULL, indexDigest("a"));
  EXPECT_EQ(0x85944171f73967e8ULL, indexDigest("foobar"));
}

// The direction stays at the default of BatchAnswers, which must be ascending, as the expected
// sort line below ends in A.
BatchAnswers grpThenName() {
  BatchAnswers order;
  order.fields = {{"GRP", "1"}, {"NAME", "4"}};
  return order;
}

TEST(OrderFile, IsThreeLinesInWholeBlocks) {
  // The digest of "foobar" as above.
  EXPECT_EQ(textBlock("vellumo order\r\nindex 85944171f73967e8\r\nsort GRP:1 NAME:4 A\r\n"),
            orderFileBytes(grpThenName(), "foobar"));
  // Without an order there is no index to match, so "none" stands in place of the digest and no
  // sort line follows.
  EXPECT_EQ(textBlock("vellumo order\r\nnone\r\n"), noOrderFileBytes());
}

TEST(OrderFile, ReadsBackWhatItWrites) {
  fakes::FakeDisk disk;
  EXPECT_EQ(OrderFile::Kind::missing, readOrderFile(disk, "T").kind);
  BatchAnswers spaced;
  // A blank and an apostrophe are what the sort line cannot hold bare: unquoted, MY NAME:12 would
  // read back as two words.
  spaced.fields = {{"MY NAME", "12"}, {"IT'S", "3"}};
  spaced.ascending = false;
  // Stored as t.ord but read through the name T, so finding the file must not depend on the case
  // of its name.
  disk.files["t.ord"] = orderFileBytes(spaced, "INDEX");
  const OrderFile file = readOrderFile(disk, "T");
  ASSERT_EQ(OrderFile::Kind::recorded, file.kind) << file.fault;
  EXPECT_EQ(indexDigest("INDEX"), file.digest);
  ASSERT_EQ(2u, file.order.fields.size());
  EXPECT_EQ("MY NAME", file.order.fields[0].name);
  EXPECT_EQ("12", file.order.fields[0].keyLength);
  EXPECT_EQ("IT'S", file.order.fields[1].name);
  // Descending is not the default, so this proves that the D was read.
  EXPECT_FALSE(file.order.ascending);
  disk.files["t.ord"] = noOrderFileBytes();
  EXPECT_EQ(OrderFile::Kind::none, readOrderFile(disk, "T").kind);
}

// A good file changed in one place, or no order file at all: each is refused with its line,
// never taken for an order.
TEST(OrderFile, RefusesWhatItDoesNotWriteAndSaysWhy) {
  const std::string good = "vellumo order\r\nindex 85944171f73967e8\r\nsort GRP:1 NAME:4 A\r\n";
  const struct {
    const char* what;
    std::string bytes;
    const char* fault;
  } cases[] = {
      {"no end-of-file byte", good, "it has no end-of-file byte"},
      {"bytes after the end", textBlock(good) + "x",
       "something other than zero bytes follows its end-of-file byte"},
      {"a line feed alone", textBlock("vellumo order\nnone\r\n"), "line 1 is not ended by CR LF"},
      {"another first line", textBlock("VELLUMO ORDER\r\nnone\r\n"),
       "line 1 is not \"vellumo order\""},
      {"an empty file", "", "it has no end-of-file byte"},
      {"a short digest", textBlock("vellumo order\r\nindex 85944171f73967e\r\nsort A:1 A\r\n"),
       "line 2 is neither \"none\" nor \"index\" and 16 hexadecimal digits"},
      {"capital hexadecimal digits",
       textBlock("vellumo order\r\nindex 85944171F73967E8\r\nsort A:1 A\r\n"),
       "line 2 is neither \"none\" nor \"index\" and 16 hexadecimal digits"},
      {"none and more", textBlock("vellumo order\r\nnone\r\nsort A:1 A\r\n"),
       "line 2 is neither \"none\" nor \"index\" and 16 hexadecimal digits"},
      {"no order", textBlock("vellumo order\r\nindex 85944171f73967e8\r\n"),
       "line 3 is not \"sort\" and an order"},
      {"a fourth line", textBlock(good + "sort A:1 A\r\n"), "it has more than three lines"},
      {"an open quotation mark",
       textBlock("vellumo order\r\nindex 85944171f73967e8\r\nsort 'GRP:1 A\r\n"),
       "line 3 has a quotation mark that is not closed"},
      {"no direction", textBlock("vellumo order\r\nindex 85944171f73967e8\r\nsort GRP:1\r\n"),
       "line 3 does not hold 1 to 10 sort fields and A or D"},
      {"a key length of three digits",
       textBlock("vellumo order\r\nindex 85944171f73967e8\r\nsort GRP:100 A\r\n"),
       "line 3: sort field \"GRP:100\": the key length is one or two digits"},
      {"control characters", textBlock("vellumo order\r\nindex \x01\x02\r\n"),
       "line 2 is neither \"none\" nor \"index\" and 16 hexadecimal digits"},
      {"larger than an order file", std::string(LONGEST_ORDER_FILE + 1, '\0'),
       "it is larger than an order file (4096 bytes at most)"},
  };
  for (const auto& c : cases) {
    fakes::FakeDisk disk;
    disk.files["T.ORD"] = c.bytes;
    const OrderFile file = readOrderFile(disk, "T");
    EXPECT_EQ(OrderFile::Kind::refused, file.kind) << c.what;
    EXPECT_EQ(c.fault, file.fault) << c.what;
  }
  // The bytes are those of a good file, so the fault can come from the failed read alone, and it
  // is reported in the result, not thrown.
  fakes::FakeDisk unreadable;
  unreadable.files["T.ORD"] = textBlock(good);
  unreadable.failReadNumber(1);
  EXPECT_EQ("it cannot be read", readOrderFile(unreadable, "T").fault);
}

// Agrees with grpThenName in names and lengths, 1 + 4 making the record length of 5, so that a
// test can spoil one thing at a time.
Database grpAndName() {
  Database db;
  db.name = "T";
  db.fields = fakes::fieldTable({{"GRP", 1}, {"NAME", 4}});
  db.dataRecordLength = 5;
  return db;
}

// The order recorded counts only for the very index it was recorded with, and only while the
// header still takes it exactly; each other case says why.
TEST(OrderFile, RecordsAnOrderOnlyForItsIndexAndItsHeader) {
  const Database db = grpAndName();
  OrderFile file;
  file.kind = OrderFile::Kind::recorded;
  file.order = grpThenName();
  file.digest = indexDigest("the index");
  // Filled beforehand so that the check for an empty text proves that success clears why.
  std::string why = "left over";
  const std::optional<BatchAnswers> order = recordedOrder(file, db, "the index", why);
  ASSERT_TRUE(order);
  EXPECT_EQ("NAME", order->fields[1].name);
  EXPECT_EQ("", why);

  EXPECT_FALSE(recordedOrder(file, db, "another index", why));
  EXPECT_EQ("T.ORD describes another index than T.INX (written since by another program)", why);

  // A recorded name must match exactly, unlike one given to sortInBatch, which may differ in case.
  // The index is unchanged, so the header alone causes the refusal.
  Database renamed = grpAndName();
  renamed.fields = fakes::fieldTable({{"GRP", 1}, {"name", 4}});
  EXPECT_FALSE(recordedOrder(file, renamed, "the index", why));
  EXPECT_EQ("T.ORD records an order that the header does not take (no field is named \"NAME\")",
            why);

  // The recorded key length of 4 was good for a NAME of 4, but the field now has 3, so the range
  // has shrunk to 1 to 3.
  Database shorter = grpAndName();
  shorter.fields = fakes::fieldTable({{"GRP", 1}, {"NAME", 3}});
  EXPECT_FALSE(recordedOrder(file, shorter, "the index", why));
  EXPECT_EQ(
      "T.ORD records an order that the header does not take (key length 4 of NAME is not in 1 "
      "to 3)",
      why);

  // Having no order recorded is a normal state: it gives no order and no reason, and the message
  // of the case before is cleared.
  const OrderFile none{OrderFile::Kind::none, {}, 0, ""};
  EXPECT_FALSE(recordedOrder(none, db, "the index", why));
  EXPECT_EQ("", why);
  const OrderFile refused{OrderFile::Kind::refused, {}, 0, "line 1 is not \"vellumo order\""};
  EXPECT_FALSE(recordedOrder(refused, db, "the index", why));
  EXPECT_EQ("T.ORD is no order file of vellumo's (line 1 is not \"vellumo order\")", why);
}

}  // namespace
}  // namespace vellumo::frontend
