// Where the end-to-end tests find the programs they drive: in the directory that the
// environment variable VELLUMO_BIN_DIR names (installed programs), else in the build tree.
#pragma once

#include <filesystem>
#include <string>

namespace vellumo::e2e {

// The program file `name` ("vellumo-sort", "vellumo", "vellumo-batch") in VELLUMO_BIN_DIR, or
// `built` when that variable is unset or empty.
std::filesystem::path programFile(const std::string& name, const std::filesystem::path& built);

// A copy of vellumo-sort in a directory of its own, made once per test process and removed
// at its end. The module passes control only to the `vellumo` of its own directory; the one
// there is the harness's, which passes control on to the `vellumo` of the directory the module
// runs in: the stand-in a test puts there. (With none there, the harness's ends with status 127.)
const std::string& sortModule();

// vellumo-sort copied into `directory` alone, with no main module beside it; returns its path.
std::string sortModuleIn(const std::filesystem::path& directory);

// The main module and the batch runner themselves; the main module starts the vellumo-sort
// beside it, which passes control back to it.
std::string mainModule();
std::string batchRunner();
// The main module's half that draws, which it starts in its place, beside it, for the browser,
// the list of databases and the dialogue's sort: the process then shows this program's path
// as the first word of its command line.
std::string browserProgram();

// A shell command line that starts the main module with `arguments` (as the shell reads them).
std::string vellumoLine(const std::string& arguments);

}  // namespace vellumo::e2e
