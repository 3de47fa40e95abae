// The order file, NAME.ORD: the front end's own record of the order that a database's index
// was built in, beside its three files. Every sort whose order the front end knows writes it
// with the index, in one replacement; it is tied to that index by a digest of the index file's
// bytes, so that an index written since by any other program is known not to be described.
// The module does not read it, and the commands that rebuild no index ignore it.
//
// Lines ended by CR LF, then the end-of-file byte 26 and zero bytes to whole 128-byte blocks:
//   vellumo order
//   index 0123456789abcdef   the digest of the index file: FNV-1a of 64 bits, 16 hex digits
//   sort GRP:1 NAME:4 A      the order as `vellumo sort NAME` takes it (see sort_order.h)
// or, once the database has been handed to the module's dialogue (which writes back nothing
// of what was answered), the second line alone:
//   none
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dbfiles/sort_answers.h"
#include "frontend/database.h"
#include "platform/disk.h"

namespace vellumo::frontend {

// The longest order file read; one that is larger is refused unread.
inline constexpr size_t LONGEST_ORDER_FILE = 4096;

// FNV-1a of 64 bits over the bytes.
uint64_t indexDigest(std::string_view indexBytes);

// The file recording `order` for the index file of these bytes.
std::string orderFileBytes(const BatchAnswers& order, std::string_view indexBytes);
// The file saying that no order is recorded.
std::string noOrderFileBytes();

struct OrderFile {
  enum class Kind { missing, none, recorded, refused };
  Kind kind = Kind::missing;
  BatchAnswers order;   // recorded: the order as the file gives it
  uint64_t digest = 0;  // recorded: the digest of the index it describes
  std::string fault;    // refused: why, for a line ("line 2 is not ...")
};

// NAME.ORD as it stands. Never throws: a file that cannot be read, or is not laid out as
// above, is refused.
OrderFile readOrderFile(platform::Disk& disk, const std::string& name);

// The order the file records for the index of these bytes, as db's header takes it exactly.
// Nothing when it records none for that index; `why` then says why, for a line ("NAME.ORD
// does not describe this index ..."), or is empty when there is no file or it records none.
std::optional<BatchAnswers> recordedOrder(const OrderFile& file, const Database& db,
                                          std::string_view indexBytes, std::string& why);

}  // namespace vellumo::frontend
