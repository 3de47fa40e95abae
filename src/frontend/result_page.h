// What `vellumo` shows when the module passes control back to it: the database, the records in
// the data file and in the index, the order, whether the index checks, and the first records
// in index order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "run/handoff.h"

namespace vellumo::frontend {

struct ResultPage {
  std::vector<std::string> lines;  // UTF-8, each at most `columns` characters
  bool indexChecks = false;
};

// The page for a window of `rows` by `columns`: at most rows - 1 lines, so that the line the
// shell's prompt comes back on is still on the window.
ResultPage resultPage(platform::Disk& disk, const ReturnedHandoff& handoff, int rows,
                      int columns);

}  // namespace vellumo::frontend
