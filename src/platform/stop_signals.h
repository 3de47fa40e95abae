// SIGTERM and SIGHUP while the module runs: the handler puts the tty modes back as they were at
// start, shows the text cursor again, removes every aside file still registered and ends the
// process with status 128 + the signal number. SIGINT and SIGQUIT are not generated while the
// terminal is in raw mode, so they need no handler.
// The handler can reach only process-wide state, so what it needs is kept here in fixed
// storage that it reads without allocating or locking.
#pragma once

#include <string>

namespace vellumo::platform {

// Saves the tty modes of standard input and installs the handler. Call once, before the
// terminal is taken, so the saved modes are the ones the user had.
void installStopSignals();

// The terminal's sequence that shows the text cursor, written by the handler. Longer sequences
// than the fixed buffer are ignored.
void setCursorShowSequence(const char* sequence);

// Aside files the handler removes. registerAside returns a slot for forgetAside, or -1 when
// every slot is taken or the path is too long (the file is then left to its owner alone).
int registerAside(const std::string& path);
void forgetAside(int slot);

}  // namespace vellumo::platform
