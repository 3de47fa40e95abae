// Passing control back to the main module, the program file `vellumo` in the current
// directory, in the same process and with the same command line.
// Stops: "File not found", "Out of memory".
#pragma once

#include "dbfiles/open_files.h"
#include "platform/exec.h"
#include "platform/terminal.h"
#include "screen/text_screen.h"

namespace vellumo {

inline constexpr const char* MAIN_MODULE = "vellumo";

// Switches a changed width back to `startWidth`, hands the terminal back and starts the main
// module. Returns only when the program file could not be loaded, after showing "Error in EXE
// file" on a line of its own; the process must then end.
// Requires: every file has been closed by the phases. Starting the main module does not
// unwind, so a file still open would never be closed; a build without asserts closes it here.
void chainToMain(int startWidth, OpenFiles& files, TextScreen& screen,
                 platform::Terminal& terminal, platform::Exec& exec);

}  // namespace vellumo
