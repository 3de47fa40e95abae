// vellumo's command line: the one table of its commands, which its usage, its help and the
// choice of the command for a command line are all made from, and the run of a command line
// from its first word to its exit status. vellumo and vellumo-browser run command lines alike;
// only vellumo-browser draws (CommandWorld::screens), and only its --help and --version are
// its own.
#pragma once

#include <string>
#include <vector>

#include "frontend/command_world.h"

namespace vellumo::frontend {

// The usage (for a command line that is not taken, on standard error) and the help.
std::string usageText();
std::string helpText();

// Runs the command line `arguments` (argv[1] onwards) and returns the exit status (see
// helpText) once what is held for standard output is written. A command that cannot be done
// says why in one line on standard error ("vellumo: ..."; a command line not taken also
// gives the usage); a fatal stop of the module's code that a command runs gives its line, and
// memory that runs out "Out of memory", both with status 1.
int runCommandLine(const std::vector<std::string>& arguments, CommandWorld& world);

}  // namespace vellumo::frontend
