/*
 * Program paths are worked out anew on each call, while sortModule prepares one directory and one
 * copy that the whole test process shares.
 */
#include "e2e/programs.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/tmux_session.h"

namespace vellumo::e2e {

std::filesystem::path programFile(const std::string& name, const std::filesystem::path& built) {
  const char* directory = std::getenv("VELLUMO_BIN_DIR");
  // An empty value must count as unset: joined with `name` it would give a relative path, looked
  // up in the working directory.
  if (directory == nullptr || *directory == '\0') return built;
  return std::filesystem::path(directory) / name;
}

std::string sortModuleIn(const std::filesystem::path& directory) {
  const std::filesystem::path path = directory / "vellumo-sort";
  std::filesystem::copy_file(programFile("vellumo-sort", VELLUMO_SORT_BINARY), path);
  return path.string();
}

const std::string& sortModule() {
  // Declared before `copy`, whose initialiser writes into it; statics are destroyed in reverse
  // order, so the directory outlasts the string.
  static const TempDir directory;
  static const std::string copy = [] {
    writeScript(directory.path() / "vellumo", "exec ./vellumo \"$@\"\n");
    return sortModuleIn(directory.path());
  }();
  return copy;
}

std::string mainModule() { return programFile("vellumo", VELLUMO_MAIN_BINARY).string(); }

std::string vellumoLine(const std::string& arguments) {
  return "'" + mainModule() + "' " + arguments;
}

std::string batchRunner() { return programFile("vellumo-batch", VELLUMO_BATCH_BINARY).string(); }

std::string browserProgram() {
  return programFile("vellumo-browser", VELLUMO_BROWSER_BINARY).string();
}

}  // namespace vellumo::e2e
