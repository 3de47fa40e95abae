/*
 * Carries a command's text to the process's streams, takes its input in blocks and finds and
 * starts the program that draws. Standard output goes through one check that turns an error number
 * into an exception, whereas error lines are written without looking at a result. drawHere takes
 * its path from programBeside and then replaces this process, so it returns only when screens is
 * set.
 */
#include "frontend/command_world.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "frontend/front_end_error.h"
#include "frontend/text_codes.h"

namespace vellumo::frontend {

namespace {

void stopUnlessWritten(int error) {
  if (error == 0) return;
  if (error == EPIPE) throw ReaderGone();
  throw FrontEndError{platform::standardOutputProblem(error)};
}

}  // namespace

void writeOut(CommandWorld& world, std::string_view text) {
  stopUnlessWritten(world.process.writeOut(text));
}

void finishOutput(CommandWorld& world) { stopUnlessWritten(world.process.flushOut()); }

void sayOut(CommandWorld& world, const std::string& line) {
  writeOut(world, visibleText(line) + "\n");
}

void sayError(CommandWorld& world, const std::string& line) {
  world.process.writeError(visibleText("vellumo: " + line) + "\n");
}

void sayErrors(CommandWorld& world, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) sayError(world, line);
}

std::string_view StandardInput::next() {
  size_t got = 0;
  if (const int error = process_.readInput(buffer_, sizeof buffer_, got); error != 0)
    throw FrontEndError{std::string("standard input cannot be read (") + std::strerror(error) +
                        "): nothing written; import reads the CSV rows from standard input"};
  // The view points into buffer_, so a caller must be done with it, or have copied it, before the
  // next call overwrites the bytes.
  return std::string_view(buffer_, got);
}

std::string programBeside(const platform::Exec& exec, const std::string& program) {
  const std::vector<std::string> paths = platform::programPaths(exec.programDirectories(), program);
  if (paths.empty()) throw FrontEndError{"cannot find this program's own file"};
  // Only a missing file sends the search on; the last path tried is the one refused.
  size_t i = 0;
  int error = exec.cannotStart(paths[i]);
  // With two paths, ENOENT on the first moves on to the second, but EACCES on the first ends the
  // search there and names that path, though the second might start.
  while ((error == ENOENT || error == ENOTDIR) && i + 1 < paths.size())
    error = exec.cannotStart(paths[++i]);
  if (error != 0) throw FrontEndError{paths[i] + " cannot be started: " + std::strerror(error)};
  return paths[i];
}

void drawHere(CommandWorld& world) {
  if (world.screens != nullptr) return;
  const std::string program = programBeside(world.exec, BROWSER_PROGRAM);
  world.exec.replaceWith(program);
  // Only a failed exec comes back, with errno saying why.
  throw FrontEndError{program + " cannot be started: " + std::strerror(errno)};
}

}  // namespace vellumo::frontend
