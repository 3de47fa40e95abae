// Import's input for the tests and the fuzz target: a text held whole, handed out in blocks
// of a chosen size (all of it in one by default) as standard input hands out what each read
// gets, and the import run on it as `vellumo import` runs it.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/import.h"
#include "platform/disk.h"

namespace vellumo::fakes {

class TextInBlocks : public frontend::InputBlocks {
 public:
  explicit TextInBlocks(std::string_view text,
                        size_t blockSize = std::numeric_limits<size_t>::max())
      : text_(text), blockSize_(blockSize) {}
  std::string_view next() override {
    const std::string_view block = text_.substr(0, blockSize_);
    text_.remove_prefix(block.size());
    return block;
  }

 private:
  std::string_view text_;
  size_t blockSize_;
};

// planImport and, when no fault stands, writeImport, for an input held whole.
inline frontend::ImportPlan importDatabase(platform::Disk& disk, const std::string& name,
                                           const std::vector<std::string>& fieldArguments,
                                           std::string_view csv,
                                           const frontend::ImportOptions& options) {
  TextInBlocks input(csv);
  frontend::ImportPlan plan = frontend::planImport(disk, name, fieldArguments, input, options);
  if (plan.faults.empty()) frontend::writeImport(disk, name, plan.files, options.replace);
  return plan;
}

}  // namespace vellumo::fakes
