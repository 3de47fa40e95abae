// What a command of vellumo reaches outside itself (the disk, its process, the programs it
// starts, the screens where it draws), and the front end's ways of speaking through it: lines
// on standard output and standard error, the CSV rows on standard input, and a command handed
// on to the program that draws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontend/import.h"
#include "platform/disk.h"
#include "platform/exec.h"
#include "platform/process.h"

namespace vellumo::frontend {

// The commands that draw, where the program draws (vellumo-browser; the browser carries them
// out, see browser/browser_screens.h). Each throws FrontEndError when the terminal cannot show
// its screen, or the database it opens cannot be read (which is said so whether or not there
// is a terminal).
class Screens {
 public:
  virtual ~Screens() = default;
  // Why the terminal cannot show the sort module's dialogue, which the module draws itself;
  // empty when it can.
  virtual std::string dialogueProblem() = 0;
  // The browser on database `name`, until q or Ctrl-C.
  virtual void browse(const std::string& name) = 0;
  // The list of the databases `names` (the first under the cursor), `note` on its message line
  // until the first key; Enter browses the one chosen, and q there comes back to the list,
  // until q in the list or Ctrl-C anywhere.
  virtual void chooseAndBrowse(const std::vector<std::string>& names, const std::string& note) = 0;
};

struct CommandWorld {
  platform::Disk& disk;
  platform::Process& process;
  // This program, with its own command line: a command that draws is handed on with it.
  platform::Exec& exec;
  // The sort module, whose command line is its name alone.
  platform::Exec& module;
  // The commands that draw, in the program that draws them; nullptr in vellumo, which hands
  // them on to vellumo-browser.
  Screens* screens = nullptr;
};

inline constexpr const char* SORT_MODULE = "vellumo-sort";

// An option of a command: "--" and its name.
inline bool isOption(const std::string& argument) {
  return argument.size() > 1 && argument[0] == '-' && argument[1] == '-';
}
// Where a command or a database name is expected, an argument that begins with '-' is an
// option (and none is taken there): `vellumo -h` asks for help, not for the database "-h".
inline bool isOptionForName(const std::string& argument) {
  return !argument.empty() && argument[0] == '-';
}
inline constexpr const char* BROWSER_PROGRAM = "vellumo-browser";

// Writes `text` to standard output. Throws ReaderGone when its reader has gone, FrontEndError
// (status 1, the line naming the cause) when it cannot be written otherwise: never status 0
// with the output cut short.
void writeOut(CommandWorld& world, std::string_view text);
// Writes out what is held for standard output; throws as writeOut.
void finishOutput(CommandWorld& world);
// A line of the front end's own on standard output, or on standard error after "vellumo: ".
// The names and values in it come from arguments, files and data, so whatever in them would
// act on the terminal is shown instead (see visibleText).
void sayOut(CommandWorld& world, const std::string& line);
void sayError(CommandWorld& world, const std::string& line);
void sayErrors(CommandWorld& world, const std::vector<std::string>& lines);

// Standard input read in blocks as they come. A read error is no end of the input: it ends
// the import with its cause (FrontEndError), as a closed or unreadable input must not make an
// empty database.
class StandardInput : public InputBlocks {
 public:
  explicit StandardInput(platform::Process& process) : process_(process) {}
  std::string_view next() override;

 private:
  platform::Process& process_;
  char buffer_[64 * 1024];
};

// The program file `program` beside this one: the first of its platform::programPaths where a
// file stands. Throws FrontEndError when this program's directories are unknown, or that file
// is missing or cannot be started.
std::string programBeside(const platform::Exec& exec, const std::string& program);

// Hands a command that draws on to vellumo-browser, from beside this program, in this
// process's place and with this command line: the process stays the same, and with it the
// directory's hold that the module passes on with control and the marker of the sort run it
// comes back from. Returns only in the program that draws (world.screens given), at once;
// otherwise throws FrontEndError when vellumo-browser cannot be started.
void drawHere(CommandWorld& world);

}  // namespace vellumo::frontend
