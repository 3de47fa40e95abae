// Passing control back to the main module, the program file `vellumo`, in the same process and
// with the same command line. It is looked for as every program of the system looks for
// another (platform::programPaths): only in this module's own directories, that of the path it
// was started through, then that of its program file. The current directory is one of them
// only when it is one of those: a data directory's own `vellumo` never runs.
// Stops: "File not found", "Out of memory".
#pragma once

#include "dbfiles/open_files.h"
#include "platform/exec.h"
#include "platform/terminal.h"
#include "screen/text_screen.h"

namespace vellumo {

inline constexpr const char* MAIN_MODULE = "vellumo";

// Switches a changed width back to `startWidth`, hands the terminal back and starts the main
// module from the first of its paths where a file of that name stands. Returns only when that
// file could not be loaded, after showing "Error in EXE file" on a line of its own; the
// process must then end.
// Requires: every file has been closed by the phases. Starting the main module does not
// unwind, so a file still open would never be closed; a build without asserts closes it here.
void chainToMain(int startWidth, OpenFiles& files, TextScreen& screen, platform::Terminal& terminal,
                 platform::Exec& exec);

}  // namespace vellumo
