/*
 * Prints one whole text and gives 0 once it is flushed, or 1 after a line on standard error.
 */
#include "platform/standard_output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/process.h"

namespace vellumo::platform {

int answerOnStandardOutput(const char* program, const std::string& text) {
  std::signal(SIGXFSZ, SIG_IGN);
  errno = 0;
  // The flush belongs to the test: a short text fits the buffer, so on a full disk fwrite succeeds
  // and fflush fails.
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                       std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (written) return 0;
  // stdio leaves errno as the failing write set it.
  const int error = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "%s: %s\n", program, standardOutputProblem(error).c_str());
  return 1;
}

std::optional<int> answerHelpOrVersion(const char* program, std::string_view argument,
                                       const std::string& help) {
  if (argument == "--help") return answerOnStandardOutput(program, help);
  if (argument == "--version")
    return answerOnStandardOutput(program, std::string(program) + " " + VELLUMO_VERSION + "\n");
  // Neither option: nothing was printed, which differs from 0, an answer given.
  return std::nullopt;
}

}  // namespace vellumo::platform
