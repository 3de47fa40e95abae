// A program's answer on standard output (--help, --version), written whole or reported: a
// write that fails (a full disk, /dev/full, past the file-size limit) gives status 1 and one
// line on standard error, "PROGRAM: standard output cannot be written: CAUSE", where that can
// be written, never status 0 with the answer lost.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellumo::platform {

// Writes `text` to standard output and flushes it; returns the exit status, 0 or 1. A write
// past the file-size limit fails with "File too large" instead of ending the process (SIGXFSZ
// is ignored from here on); a reader that has gone ends it by SIGPIPE, as a filter ends.
int answerOnStandardOutput(const char* program, const std::string& text);

// Every program's answer to --help (`help`) and to --version ("PROGRAM VERSION", the project's
// version), by answerOnStandardOutput: its exit status when `argument` is one of them, nothing
// for any other argument.
std::optional<int> answerHelpOrVersion(const char* program, std::string_view argument,
                                       const std::string& help);

}  // namespace vellumo::platform
