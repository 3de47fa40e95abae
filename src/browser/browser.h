// The main module's own screen: the records of one database in index order, moved through by
// the keys of the key line, with a form to edit or add a record, deleting, finding, and the
// sort through the module (browser/sort_module.h). Draws through the platform's Terminal and reads
// its Keyboard, as the module does, so the fakes drive it in tests. The files are read and changed
// as browser/browsed_database.h says.
#pragma once

#include <string>

#include "browser/browsed_database.h"
#include "browser/sort_module.h"
#include "platform/disk.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace vellumo::browser {

struct BrowseEnd {
  bool ctrlC = false;  // left with Ctrl-C, not with q
  int record = 0;      // the record under the cursor at the end, 0 when there is none
};

// Browses database `name`, the cursor on the first row, until `q` or Ctrl-C; `s` runs the sort
// module's dialogue through `sorter` and goes on in the new order. Leaves the terminal showing a
// blank screen with its cursor at row 1, column 1. Throws FrontEndError when the database cannot be
// read, at the start or after a sort.
BrowseEnd browse(platform::Terminal& terminal, platform::Keyboard& keyboard, platform::Disk& disk,
                 SortModule& sorter, const std::string& name);
// The same for a database read already (see loadDatabase), which is not read again.
BrowseEnd browse(platform::Terminal& terminal, platform::Keyboard& keyboard, platform::Disk& disk,
                 SortModule& sorter, BrowsedDatabase database);

// The message line after a sort run: what the module did and what the index now is.
std::string sortedLine(const SortRun& run, bool indexChanged);

// A blank screen, the cursor at row 1, column 1: what the browser leaves on the way out.
void showBlank(platform::Terminal& terminal);

}  // namespace vellumo::browser
