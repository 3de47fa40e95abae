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
// at its end. With no main module beside it the module passes control to the `vellumo` of the
// directory it runs in, the stand-in a test puts there.
const std::string& sortModule();

// The main module and the batch runner themselves; the main module starts the vellumo-sort
// beside it, which passes control back to it.
std::string mainModule();
std::string batchRunner();

}  // namespace vellumo::e2e
