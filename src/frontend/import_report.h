// What an import says: the faults it collects as the rows arrive (each with its line of the
// input; characters without a code and values not in the encoding once a kind, with their
// count and first place), the lines that show them, and the summary printed before writing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frontend/field_arguments.h"
#include "frontend/input_text.h"

namespace vellumo::frontend {

// Most faults shown; a line after them counts the others.
inline constexpr int FAULTS_SHOWN = 20;

class ImportFaults {
 public:
  // A fault at `line` of the input; 0: of the input as a whole, shown after the others.
  void add(int line, std::string text);
  // Faults added so far (not those gathered once a kind until gather).
  int count() const { return count_; }

  // A character of field `name()` at `line` that code page 437 has no code for.
  template <typename Name>
  void missingCharacter(char32_t c, int line, Name name);
  // A value of field `name()` at `line` that is no text in the encoding.
  template <typename Name>
  void notEncoded(int line, Name name);
  // Adds the faults gathered once a kind, each with what to do about it.
  void gather(Encoding encoding, bool transliterate);

  // The faults in line order, at most FAULTS_SHOWN, then how many more, then the count line.
  // Requires: count() > 0.
  std::vector<std::string> lines(bool headerRow) const;

 private:
  // Faults that stand once a kind, with how often and where first.
  struct Gathered {
    int count = 0;
    int line = 0;
    std::string field;
  };
  // Characters without a code are counted one by one up to this many different ones.
  static constexpr size_t MOST_MISSING_KINDS = 1000;

  std::vector<std::pair<int, std::string>> shown_;  // the first ones, by line
  int count_ = 0;
  Gathered notEncoded_;
  std::map<char32_t, Gathered> missing_;
  int missingOthers_ = 0;
};

// What the summary says, in the order it says it.
struct ImportSummary {
  std::vector<FieldChoice> fields;
  std::vector<std::string> renames;  // of the columns found from the data
  Encoding encoding = Encoding::utf8;
  char delimiter = ',';
  bool delimiterFound = false;  // found in the first row
  bool ambiguous = false;       // the first row held more than one delimiter
  int indexed = 0;              // the records a sort takes
  int keyCharacters = -1;       // what the key lengths may add up to; -1: not worked out
};
std::vector<std::string> summaryLines(const ImportSummary& summary);

template <typename Name>
void ImportFaults::missingCharacter(char32_t c, int line, Name name) {
  auto it = missing_.find(c);
  if (it == missing_.end()) {
    if (missing_.size() >= MOST_MISSING_KINDS) {
      ++missingOthers_;
      return;
    }
    it = missing_.emplace(c, Gathered{0, line, name()}).first;
  }
  ++it->second.count;
}

template <typename Name>
void ImportFaults::notEncoded(int line, Name name) {
  if (notEncoded_.count++ == 0) {
    notEncoded_.line = line;
    notEncoded_.field = name();
  }
}

}  // namespace vellumo::frontend
