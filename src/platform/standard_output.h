// A program's answer on standard output (--help, --version), written whole or reported: a
// write that fails (a full disk, /dev/full, past the file-size limit) gives status 1 and one
// line on standard error, "PROGRAM: standard output cannot be written: CAUSE", where that can
// be written, never status 0 with the answer lost.
#pragma once

#include <string>

namespace vellumo::platform {

// Writes `text` to standard output and flushes it; returns the exit status, 0 or 1. A write
// past the file-size limit fails with "File too large" instead of ending the process (SIGXFSZ
// is ignored from here on); a reader that has gone ends it by SIGPIPE, as a filter ends.
int answerOnStandardOutput(const char* program, const std::string& text);

}  // namespace vellumo::platform
