/*
 * Turns an order and the bytes of an index into the bytes of an order file, and reads such a file
 * back. Reading goes from the disk through linesOf, which checks how the lines are framed, to
 * parsed, which checks what they say. What goes wrong on that way comes back as an OrderFile of
 * kind refused with its fault, and recordedOrder puts that fault into a sentence. The digest is
 * compared only in recordedOrder, so a file of kind recorded may still describe another index.
 */
#include "frontend/order_file.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "base/file_layout.h"
#include "frontend/sort_order.h"

namespace vellumo::frontend {

namespace {

constexpr const char* FIRST_LINE = "vellumo order";
constexpr const char* NONE_LINE = "none";
constexpr const char* INDEX_WORD = "index ";
constexpr const char* SORT_WORD = "sort ";
constexpr const char* LINE_END = "\r\n";  // every line ends so, with nothing else in it
constexpr size_t DIGEST_DIGITS = 16;

// The end-of-file byte goes in before the padding, since linesOf accepts nothing but zero bytes
// after it.
std::string closedLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + LINE_END;
  return blockPadded(bytes + END_OF_FILE);
}

// Leading zeros are kept, because digestOf insists on the full length: 0x1f becomes fourteen zeros
// and then "1f". The extra character of the buffer holds the zero that snprintf puts at the end.
std::string digestText(uint64_t digest) {
  char text[DIGEST_DIGITS + 1];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
  return text;
}

// Takes only what digestText writes, so capital letters are refused. Sixteen digits of four bits
// fill 64 bits exactly, so no digit is shifted out.
std::optional<uint64_t> digestOf(std::string_view text) {
  if (text.size() != DIGEST_DIGITS) return std::nullopt;
  uint64_t digest = 0;
  for (char c : text) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    digest = digest * 16 + static_cast<uint64_t>(digit);
  }
  return digest;
}

OrderFile refused(std::string fault) {
  OrderFile file;
  file.kind = OrderFile::Kind::refused;
  file.fault = std::move(fault);
  return file;
}

// The file's lines, up to the end-of-file byte, after which only zero bytes may follow.
std::optional<std::vector<std::string>> linesOf(std::string_view bytes, std::string& fault) {
  const size_t end = bytes.find(END_OF_FILE);
  if (end == std::string_view::npos) {
    fault = "it has no end-of-file byte";
    return std::nullopt;
  }
  if (bytes.substr(end + 1).find_first_not_of('\0') != std::string_view::npos) {
    fault = "something other than zero bytes follows its end-of-file byte";
    return std::nullopt;
  }
  std::vector<std::string> lines;
  for (std::string_view rest = bytes.substr(0, end); !rest.empty();) {
    const size_t feed = rest.find('\n');
    if (feed == std::string_view::npos || feed == 0 || rest[feed - 1] != '\r') {
      fault = "line " + std::to_string(lines.size() + 1) + " is not ended by CR LF";
      return std::nullopt;
    }
    lines.emplace_back(rest.substr(0, feed - 1));
    rest.remove_prefix(feed + 1);
  }
  return lines;
}

OrderFile parsed(std::string_view bytes) {
  std::string fault;
  const std::optional<std::vector<std::string>> lines = linesOf(bytes, fault);
  if (!lines) return refused(fault);
  // Counts from 1 as the faults do. A line past the end reads as empty, which matches none of the
  // expected texts, so a short file is refused instead of being read out of range.
  const auto line = [&](size_t n) { return n <= lines->size() ? (*lines)[n - 1] : std::string(); };
  if (line(1) != FIRST_LINE) return refused("line 1 is not \"" + std::string(FIRST_LINE) + "\"");
  OrderFile file;
  // "none" counts only as the last of exactly two lines; with a third line after it, it falls
  // through and is refused as a bad digest line.
  if (line(2) == NONE_LINE && lines->size() == 2) {
    file.kind = OrderFile::Kind::none;
    return file;
  }
  const std::string second = line(2);
  const std::optional<uint64_t> digest =
      second.starts_with(INDEX_WORD) ? digestOf(std::string_view(second).substr(6)) : std::nullopt;
  if (!digest) return refused("line 2 is neither \"none\" nor \"index\" and 16 hexadecimal digits");
  const std::string third = line(3);
  if (!third.starts_with(SORT_WORD) || lines->size() != 3)
    return refused(lines->size() > 3 ? "it has more than three lines"
                                     : "line 3 is not \"sort\" and an order");
  // The 5 is the length of SORT_WORD with its blank, as the 6 above is that of INDEX_WORD; each
  // must change with its word.
  const std::optional<std::vector<std::string>> words = splitOrderLine(third.substr(5));
  if (!words) return refused("line 3 has a quotation mark that is not closed");
  try {
    file.order = parseBatchAnswers(*words, "line 3 does not hold 1 to 10 sort fields and A or D");
  } catch (const BatchRefusal& refusal) {
    return refused(refusal.line.starts_with("line 3") ? refusal.line : "line 3: " + refusal.line);
  }
  file.kind = OrderFile::Kind::recorded;
  file.digest = *digest;
  return file;
}

}  // namespace

// The cast matters where char is signed: a byte of 0x80 or more would be widened with its sign and
// flip the upper bits of the hash as well. The product is meant to wrap at 64 bits.
uint64_t indexDigest(std::string_view indexBytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : indexBytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// indexBytes must be exactly what is written as the index file, as sortInBatch does with
// built.bytes; otherwise recordedOrder turns the order down.
std::string orderFileBytes(const BatchAnswers& order, std::string_view indexBytes) {
  return closedLines(
      {FIRST_LINE, INDEX_WORD + digestText(indexDigest(indexBytes)), SORT_WORD + orderLine(order)});
}

std::string noOrderFileBytes() { return closedLines({FIRST_LINE, NONE_LINE}); }

OrderFile readOrderFile(platform::Disk& disk, const std::string& name) {
  const std::string fileName = databaseFile(name, ORDER_EXTENSION);
  std::unique_ptr<platform::DiskFile> file;
  const platform::DiskResult opened = disk.open(fileName, file);
  // Only a file that is not there counts as missing. Other failures to open it are refused, so
  // that recordedOrder has a reason to give.
  if (opened == platform::DiskResult::notFound) return OrderFile{};
  uint64_t size = 0;
  if (opened != platform::DiskResult::ok || file->size(size) != platform::DiskResult::ok)
    return refused("it cannot be read");
  // Checked before the buffer is allocated, so the file's size cannot ask for more memory than
  // this: 4096 bytes are read, 4097 are not.
  if (size > LONGEST_ORDER_FILE)
    return refused("it is larger than an order file (" + std::to_string(LONGEST_ORDER_FILE) +
                   " bytes at most)");
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t got = 0;
  if (file->readAt(0, bytes.data(), bytes.size(), got) != platform::DiskResult::ok)
    return refused("it cannot be read");
  // A read may give fewer bytes than the size asked for. Without the cut, the buffer's own zero
  // bytes would pass for the file's padding.
  bytes.resize(got);
  return parsed(bytes);
}

std::optional<BatchAnswers> recordedOrder(const OrderFile& file, const Database& db,
                                          std::string_view indexBytes, std::string& why) {
  // Cleared first, so that a reason left from an earlier call is not taken for this one's when
  // there is no file or it records none.
  why.clear();
  const std::string fileName = databaseFile(db.name, ORDER_EXTENSION);
  switch (file.kind) {
    case OrderFile::Kind::missing:
    case OrderFile::Kind::none:
      return std::nullopt;
    case OrderFile::Kind::refused:
      why = fileName + " is no order file of vellumo's (" + file.fault + ")";
      return std::nullopt;
    case OrderFile::Kind::recorded:
      break;
  }
  // Compares content, not who wrote it: an index written again with the same bytes still matches.
  if (file.digest != indexDigest(indexBytes)) {
    why = fileName + " describes another index than " + databaseFile(db.name, INDEX_EXTENSION) +
          " (written since by another program)";
    return std::nullopt;
  }
  try {
    // The names were recorded as the header had them, so another case is not accepted here as it
    // is in takeOrder. A header changed since then ends in the refusal below.
    return checkBatchAnswers(file.order, db.fields, NameMatch::exact);
  } catch (const BatchRefusal& refusal) {
    why = fileName + " records an order that the header does not take (" + refusal.line + ")";
    return std::nullopt;
  }
}

}  // namespace vellumo::frontend
