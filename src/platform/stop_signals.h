// SIGTERM, SIGHUP, SIGINT and SIGQUIT while the module runs: the handler puts the tty modes
// back as they were at start, writes the bytes the terminal adapter left for it (the cursor
// shown, and put at the start of a line below what the module showed), removes every aside
// file still registered and ends the process with status 128 + the signal number. The keyboard
// cannot raise SIGINT or SIGQUIT while the tty is raw, but another process can send them; left to
// ncurses, they would end the process with the tty still raw. The handler can reach only
// process-wide state, so what it needs is kept here in fixed storage that it reads without
// allocating or locking.
#pragma once

#include <string>

namespace vellumo::platform {

// Saves the tty modes of standard input and installs the handler. Call once, before the
// terminal is taken, so the saved modes are the ones the user had. Also catches SIGXFSZ and
// SIGPIPE, so that a write past the file-size limit fails (as a full disk) and a write to a
// closed pipe fails, instead of ending the process before its clean-up.
void installStopSignals();

// Puts back what the signals installStopSignals() caught did before it, for a process that
// ends without having taken the terminal; the handler then has nothing to restore.
void restoreStopSignals();

// The bytes the handler writes to the terminal: what undoes the modes the terminal adapter
// set and leaves the cursor where a shell can go on. A longer sequence than the fixed buffer
// (128 bytes) is ignored and the last one kept.
void setRestoreSequence(const std::string& sequence);

// Holds the stop signals off: one that comes while they are held is handled once the last
// hold is released, so that what a process has begun (a replacement half done) is finished or
// taken back first. Holds nest. SIGKILL cannot be held off.
void holdStopSignals();
void releaseStopSignals();

// Aside files the handler removes. registerAside returns a slot for forgetAside, or -1 when
// every slot is taken or the path is too long (the file is then left to its owner alone).
int registerAside(const std::string& path);
void forgetAside(int slot);

}  // namespace vellumo::platform
