// What the front end's two programs share. `vellumo` carries out the commands that draw
// nothing (import, the sort with answers, check, list, export) and links no terminal library;
// for the ones that draw (the browser, the list of databases, the sort dialogue) it starts
// `vellumo-browser` in its place with the same command line, which carries them out. Both
// speak as "vellumo" and end in the same way.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix_exec.h"

namespace vellumo::app {

// The command lines both programs take, for a line that neither does.
extern const char* const USAGE;

// Everything for standard output goes through here: a write that fails (a full disk,
// /dev/full, past the file-size limit) ends the command with status 1 and a line naming the
// cause, never with status 0 and a file cut short; a reader that has gone (a closed pipe) ends
// it without a word, with the status a filter ends with.
void writeOut(std::string_view text);
// Writes out what stdio still holds for standard output, or ends the command as writeOut does.
void finishOutput();

// A line of the front end's own: the names and values in it come from arguments, files and
// data, so whatever in them would act on the terminal is shown instead (see visibleText).
void say(std::FILE* stream, const std::string& line);

// Ends the process with status 2, `line` (prefixed "vellumo: ") and USAGE on standard error.
[[noreturn]] void badArguments(const std::string& line = "");

bool isOption(const std::string& argument);
// Where a database name is expected, an argument that begins with '-' is an option (and none
// is taken there): `vellumo -h` asks for help, not for a sort of the database "-h".
bool isOptionForName(const std::string& argument);

// For the commands that write files: a SIGTERM, SIGHUP, SIGINT or SIGQUIT removes the aside
// files, as in the module, and a write past the file-size limit or to a closed pipe fails
// instead of ending the process before they are removed. The handlers go with the exec of
// the module, which installs its own. The commands that only read keep the defaults, so that
// `vellumo export NAME | head` ends as any filter does.
void catchStopSignals();

// The program file `name` beside this program, as the module looks for the front end: beside
// the path this program was started through, then beside its program file. Throws
// FrontEndError when it is not there or cannot be run.
std::string programBeside(const platform::PosixExec& exec, const std::string& name);

// The names of the files of the current directory.
std::vector<std::string> filesHere();

// Set for a run of the module this program starts, as "PID:MODE:NAME": the module passes its
// environment on untouched to the `vellumo` it passes control back to, in the same process
// (PID), which so knows that control comes back from that run. MODE "open": the browser then
// opens on NAME (vellumo sort NAME); "wait": the browser that started the module waits for it
// in the parent process, and the `vellumo` ends at once. A `vellumo` started any other way
// finds no marker of its own, so an old CHAIN.EZ never reopens a database. An exec keeps the
// process, so `vellumo-browser` started in place of `vellumo` reads the same marker.
struct SortRunMarker {
  std::string mode;
  std::string name;
};
constexpr const char* SORT_RUN_VARIABLE = "VELLUMO_SORT_RUN";
std::string sortRunMarker(const std::string& mode, const std::string& name);
// The marker of a run this process started, left in the environment.
std::optional<SortRunMarker> ownSortRunMarker();
// The same, taken out of the environment (whoever set it).
std::optional<SortRunMarker> takeSortRunMarker();

// main() of either program: the status of `run` on the arguments, once what stdio holds for
// standard output is written; a FrontEndError, a fatal stop or a lack of memory ends it with
// its line on standard error, prefixed "vellumo: ".
int runFrontEnd(int argc, char** argv, int (*run)(const std::vector<std::string>& arguments));

}  // namespace vellumo::app
