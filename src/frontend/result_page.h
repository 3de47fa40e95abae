// What `vellumo` shows when the module passes control back to it: the database, the records in
// the data file and in the index, the order, whether the index checks, and the first records
// in index order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace vellumo::frontend {

// CHAIN.EZ as the module writes it back: the database name and the negated record length.
struct ReturnedHandoff {
  std::string databaseName;
  int dataRecordLength = 0;
};

// Nothing when CHAIN.EZ is missing or does not hold a name and a negative record length (then
// the module has not run since the hand-off file was written).
std::optional<ReturnedHandoff> readReturnedHandoff(platform::Disk& disk);

struct ResultPage {
  std::vector<std::string> lines;  // UTF-8, each at most `columns` characters
  bool indexChecks = false;
};

// The page for a window of `rows` by `columns`: at most rows - 1 lines, so that the line the
// shell's prompt comes back on is still on the window.
ResultPage resultPage(platform::Disk& disk, const ReturnedHandoff& handoff, int rows,
                      int columns);

}  // namespace vellumo::frontend
