/*
 * Builds the page as one list of lines: the database named in the hand-off is read, its index
 * checked, and the counts, order and verdict appended in turn. Only an index that checks leads to
 * a worked-out order and a table of records, since both start from check.order. The table is
 * fitted to the rows left over before its lines are cut to the window's width.
 */
#include "frontend/result_page.h"

#include <algorithm>

#include "base/file_layout.h"
#include "frontend/counted.h"
#include "frontend/database.h"
#include "frontend/front_end_error.h"
#include "frontend/index_order.h"
#include "frontend/listing.h"
#include "frontend/text_codes.h"

namespace vellumo::frontend {

namespace {

// The first `columns` characters of a UTF-8 line.
std::string cut(const std::string& line, int columns) {
  int shown = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted: with 2 columns "aéb" is
    // cut at byte 3, so é keeps both its bytes.
    const bool starts = (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    if (starts && shown++ == columns) return line.substr(0, i);
  }
  return line;
}

}  // namespace

ResultPage resultPage(platform::Disk& disk, const ReturnedHandoff& handoff, int rows,
                      int columns) {
  ResultPage page;
  // The shell's prompt comes back on the window's last row.
  const size_t limit = static_cast<size_t>(std::max(1, rows - 1));
  std::vector<std::string> lines;
  const std::string name = handoff.databaseName;
  lines.push_back("vellumo: the sort of " + cp437ToUtf8(name) + " has ended");
  lines.push_back("");
  Database db;
  try {
    db = readDatabase(disk, name);
  } catch (const FrontEndError& error) {
    lines.push_back("Database  " + cp437ToUtf8(name) + ": " + error.line);
    page.lines = lines;
    return page;
  }
  const IndexCheck check = checkIndex(db, disk);
  page.indexChecks = check.fault.empty();
  const int total = static_cast<int>(db.records.size());
  lines.push_back("Database  " + cp437ToUtf8(name) + " (" +
                  counted(db.fields.fieldCount, "field", "fields") + ", records of " +
                  std::to_string(db.dataRecordLength + 1) + " bytes)");
  lines.push_back("Records   " + std::to_string(total) + " in " + cp437ToUtf8(name) +
                  DATA_EXTENSION + ", " + std::to_string(check.entries) + " in " +
                  cp437ToUtf8(name) + INDEX_EXTENSION +
                  (total > MAX_RECORDS ? " (a sort indexes the first 2000)" : ""));
  if (handoff.dataRecordLength != db.dataRecordLength)
    lines.push_back("          CHAIN.EZ gives records of " +
                    std::to_string(handoff.dataRecordLength + 1) + " bytes");
  // Stands when the index does not check or workOutOrder finds no order.
  std::string order = "not worked out";
  if (page.indexChecks) {
    if (const std::optional<WorkedOutOrder> worked = workOutOrder(db, check.order))
      order = orderText(db, *worked) + " (as the index reads)";
  }
  lines.push_back("Order     " + order);
  lines.push_back("Index     " + (page.indexChecks ? std::string("checks")
                                                   : "does not check: " + check.fault));
  if (page.indexChecks) {
    lines.push_back("");
    std::vector<std::string> table = listLines(db, check.order);
    // The min keeps this unsigned difference from wrapping when the lines above already overfill
    // the window.
    const size_t room = limit - std::min(limit, lines.size());
    if (table.size() > room) {
      // The names and as many records as leave a line for the count of the others.
      const size_t shown = room >= 2 ? room - 1 : 0;
      // With room 16 and 100 records the table has 101 lines: shown is 15, the names and 14
      // records, and more is 86.
      const size_t more = table.size() - 1 - (shown > 0 ? shown - 1 : 0);
      table.resize(shown);
      if (room >= 1)
        table.push_back("... " + counted(static_cast<int>(more), "more record", "more records") +
                        ": vellumo list " + cp437ToUtf8(name));
    }
    lines.insert(lines.end(), table.begin(), table.end());
  }
  for (std::string& line : lines) {
    line = cut(line, columns);
    // Done after the cut, which can expose blanks; in a line of blanks alone npos + 1 is 0 and
    // everything goes.
    line.erase(line.find_last_not_of(' ') + 1);
  }
  // The lines before the table can alone exceed a low window.
  if (lines.size() > limit) lines.resize(limit);
  page.lines = lines;
  return page;
}

}  // namespace vellumo::frontend
