/*
 * Holds the shared ground of the front end's programs: checked output, argument tests, the search
 * for a sibling program, the marker that links a sort run to this process, and the wrapper that
 * turns errors into exit statuses. Output failures are thrown from the writers and become a line
 * and a status in runFrontEnd, so code that writes needs no checks of its own. Writes may sit in
 * stdio's buffer, so success is known only after finishOutput.
 */
#include "app/front_end_main.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal_stop.h"
#include "frontend/front_end_error.h"
#include "frontend/text_codes.h"
#include "platform/posix_exec.h"
#include "platform/standard_output.h"
#include "platform/stop_signals.h"

namespace vellumo::app {

using frontend::FrontEndError;

const char* const USAGE =
    "usage: vellumo import NAME [FIELD:LENGTH...] [--header] [--replace] < rows.csv\n"
    "              [--delimiter D] [--encoding E] [--translit] [--fill] [--comment C]\n"
    "       vellumo sort NAME [--width 40|80]\n"
    "       vellumo sort NAME FIELD:KEYLENGTH... A|D\n"
    "       vellumo check NAME | list NAME | export NAME\n"
    "       vellumo NAME | browse NAME   (the browser)\n"
    "       vellumo            (after the sort module has run, or to choose a database)\n"
    "       vellumo --help | --version\n";

namespace {

[[noreturn]] void outputFailed(int error) {
  if (error == EPIPE) throw frontend::ReaderGone();
  throw FrontEndError{platform::standardOutputProblem(error)};
}

}  // namespace

// ferror is tested as well because its flag stays set after an earlier failed write, even when
// this flush has nothing left to do and succeeds.
void finishOutput() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) outputFailed(errno);
}

void writeOut(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) outputFailed(errno);
}

// Only standard output is checked; a failed write to standard error is ignored, as there is
// nowhere left to report it.
void say(std::FILE* stream, const std::string& line) {
  if (stream == stdout)
    writeOut(frontend::visibleText(line) + "\n");
  else
    std::fprintf(stream, "%s\n", frontend::visibleText(line).c_str());
}

// std::exit does not unwind the stack, so destructors of the callers' local objects do not run.
void badArguments(const std::string& line) {
  if (!line.empty()) say(stderr, "vellumo: " + line);
  std::fputs(USAGE, stderr);
  std::exit(EXIT_BAD_ARGUMENTS);
}

bool isOption(const std::string& argument) {
  return argument.size() > 1 && argument[0] == '-' && argument[1] == '-';
}

// Wider than isOption: "-h" and a lone "-" count here but not there, while "--" counts in both.
bool isOptionForName(const std::string& argument) {
  return !argument.empty() && argument[0] == '-';
}

void catchStopSignals() { platform::installStopSignals(); }

std::string programBeside(const platform::PosixExec& exec, const std::string& name) {
  const std::vector<std::string> paths = platform::programPaths(exec.programDirectories(), name);
  if (paths.empty()) throw FrontEndError{"cannot find this program's own file"};
  // Only a missing file sends the search on; the last path tried is the one refused.
  size_t i = 0;
  // Zero means the file can be started. With two paths, ENOENT on the first moves on to the
  // second, but EACCES on the first stops there and names it.
  int error = exec.cannotStart(paths[i]);
  while ((error == ENOENT || error == ENOTDIR) && i + 1 < paths.size())
    error = exec.cannotStart(paths[++i]);
  if (error != 0) throw FrontEndError{paths[i] + " cannot be started: " + std::strerror(error)};
  return paths[i];
}

// Entries come in directory order, unsorted, with "." , ".." and subdirectories among them; a
// directory that cannot be opened gives an empty list.
std::vector<std::string> filesHere() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(".")) {
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

std::string sortRunMarker(const std::string& mode, const std::string& name) {
  return std::to_string(getpid()) + ":" + mode + ":" + name;
}

std::optional<SortRunMarker> ownSortRunMarker() {
  const char* value = std::getenv(SORT_RUN_VARIABLE);
  if (value == nullptr) return std::nullopt;
  std::string text = value;
  // The colon belongs to the prefix, so process 43 does not take "4321:open:STOCK" as its own.
  const std::string own = std::to_string(getpid()) + ":";
  if (!text.starts_with(own)) return std::nullopt;
  text.erase(0, own.size());
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  // Splits at the first colon left, so a name may hold colons: "open:A:B" gives mode "open" and
  // name "A:B".
  SortRunMarker marker{text.substr(0, colon), text.substr(colon + 1)};
  if (marker.mode != "open" && marker.mode != "wait") return std::nullopt;
  return marker;
}

std::optional<SortRunMarker> takeSortRunMarker() {
  // Read before the variable is removed; the marker holds copies, so it outlives it.
  std::optional<SortRunMarker> marker = ownSortRunMarker();
  unsetenv(SORT_RUN_VARIABLE);
  return marker;
}

int runFrontEnd(int argc, char** argv, int (*run)(const std::vector<std::string>& arguments)) {
  // A write past the file-size limit fails with EFBIG, reported as any failed write, instead of
  // ending the process on the spot. (The commands that write files catch it with the stop
  // signals, and a closed pipe keeps its default for the readers.)
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    const int status = run(std::vector<std::string>(argv + 1, argv + argc));
    // What stdio still holds is written before the status is given.
    finishOutput();
    return status;
  } catch (const CommandError& error) {
    if (!error.line.empty()) say(stderr, "vellumo: " + error.line);
    return error.status;
  } catch (const FatalStop& stop) {
    say(stderr, "vellumo: " + stop.line());
    return EXIT_FAILED;
  } catch (const std::bad_alloc&) {
    // A fixed text by fputs, since say would build strings and need memory again.
    std::fputs("vellumo: Out of memory\n", stderr);
    return EXIT_FAILED;
  }
}

}  // namespace vellumo::app
