// A text given whole, for the tests of the item rules: read through the ItemReader as a
// file's blocks are, as one piece.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/item_reader.h"

namespace vellumo::fakes {

class WholeText : public TextSource {
 public:
  explicit WholeText(std::string text) : text_(std::move(text)) {}
  std::string_view next() override {
    if (given_) return {};
    given_ = true;
    return text_;
  }

 private:
  std::string text_;
  bool given_ = false;
};

inline ItemReader itemReaderOf(std::string text) {
  return ItemReader(std::make_unique<WholeText>(std::move(text)));
}

}  // namespace vellumo::fakes
