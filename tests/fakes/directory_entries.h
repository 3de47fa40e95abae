// What a real directory holds, for the tests and the fuzz target that watch what the disk
// does to one: each entry's name and bytes, a link, a directory and a FIFO shown as what they
// are and never followed or read.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace vellumo::fakes {

inline std::map<std::string, std::string> directoryEntries(const std::filesystem::path& dir) {
  std::map<std::string, std::string> all;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string& shown = all[entry.path().filename().string()];
    if (entry.is_symlink()) {
      shown = "<link to " + std::filesystem::read_symlink(entry.path()).string() + ">";
    } else if (entry.is_directory()) {
      shown = "<directory>";
    } else if (entry.is_fifo()) {
      shown = "<fifo>";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      shown = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return all;
}

}  // namespace vellumo::fakes
