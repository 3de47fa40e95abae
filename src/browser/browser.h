// The main module's own screen: the records of one database in index order, moved through by
// the keys of the key line, with a form to edit or add a record, deleting, finding, and the
// sort through the module. Draws through the platform's Terminal and reads its Keyboard, as
// the module does, so the fakes drive it in tests. The files are read and changed as
// browser/browsed_database.h says.
#pragma once

#include <string>

#include "platform/disk.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace vellumo::browser {

struct BrowseEnd {
  bool sort = false;  // `s`: the caller hands the database to the sort module
  int record = 0;     // the record under the cursor at the end, 0 when there is none
};

// Browses database `name` with the cursor on record `startRecord` (the first row when that is
// 0 or not listed) until `q`, Ctrl-C or `s`. Leaves the terminal showing a blank screen with
// its cursor at row 1, column 1. Throws FrontEndError when the database cannot be read at the
// start.
BrowseEnd browse(platform::Terminal& terminal, platform::Keyboard& keyboard, platform::Disk& disk,
                 const std::string& name, int startRecord);

// A blank screen, the cursor at row 1, column 1: what the browser leaves on the way out.
void showBlank(platform::Terminal& terminal);

}  // namespace vellumo::browser
