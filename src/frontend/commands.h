// vellumo's commands, each run on the arguments after its word (frontend/command_line.h chooses
// it) in a CommandWorld. Each returns the exit status, or throws: BadArguments for a command
// line it does not take (a NAME that cannot name a database among them), FrontEndError for
// one it cannot carry out. The commands that draw hand themselves on to the program that
// draws (see drawHere) once their command line is taken.
#pragma once

#include <string>
#include <vector>

#include "frontend/command_world.h"

namespace vellumo::frontend {

// import NAME [FIELD:LENGTH...] [options] < rows.csv
int importCommand(const std::vector<std::string>& arguments, CommandWorld& world);
// sort NAME [--width 40|80] (the module's dialogue, started in this process's place with
// CHAIN.EZ written for it), or sort NAME FIELD:KEYLENGTH... A|D (in this process).
int sortCommand(const std::vector<std::string>& arguments, CommandWorld& world);
// check NAME, list NAME, export NAME.
int checkCommand(const std::vector<std::string>& arguments, CommandWorld& world);
int listCommand(const std::vector<std::string>& arguments, CommandWorld& world);
int exportCommand(const std::vector<std::string>& arguments, CommandWorld& world);
// browse NAME, and NAME alone when it is a database here (`vellumo NAME`): the browser.
int browseCommand(const std::vector<std::string>& arguments, CommandWorld& world);
// `vellumo` alone. Control back from a run of the module that this process started: ends at
// once for a browser that waits for the run (in the process it runs the module in); else the
// browser on the database CHAIN.EZ names. Otherwise the databases here to choose from, the one
// CHAIN.EZ names first.
int returnCommand(const std::vector<std::string>& arguments, CommandWorld& world);

// Whether a database NAME is here: its header, whatever the case of its name.
bool databaseHere(CommandWorld& world, const std::string& name);

}  // namespace vellumo::frontend
