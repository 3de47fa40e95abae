// Import over arbitrary bytes: the first byte chooses the options and the fields, the second
// the size of the blocks the rest arrives in, --fill and --comment. Whatever the bytes, the
// plan read in those blocks is the plan read in one block (faults, summary, warnings and
// files alike), and a plan without faults has whole files: a header that ends in the
// end-of-file byte, a data file of whole 128-byte blocks that holds every record and the end
// marker.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_layout.h"
#include "fakes/fake_disk.h"
#include "fakes/import_input.h"
#include "frontend/front_end_error.h"
#include "frontend/import.h"
#include "fuzz/fuzz_support.h"

using namespace vellumo;
using namespace vellumo::frontend;

namespace {

struct Outcome {
  std::string refused;
  ImportPlan plan;
};

Outcome plan(std::string_view csv, size_t block, const std::vector<std::string>& fields,
             const ImportOptions& options) {
  fakes::FakeDisk disk;
  fakes::TextInBlocks input(csv, block);
  Outcome out;
  try {
    out.plan = planImport(disk, "F", fields, input, options);
  } catch (const FrontEndError& error) {
    out.refused = error.line;
  }
  fuzz::require(disk.files.empty(), "planning wrote a file");
  return out;
}

bool samePlan(const Outcome& a, const Outcome& b) {
  return a.refused == b.refused && a.plan.faults == b.plan.faults &&
         a.plan.summary == b.plan.summary && a.plan.warnings == b.plan.warnings &&
         a.plan.files.header == b.plan.files.header && a.plan.files.data == b.plan.files.data &&
         a.plan.files.index == b.plan.files.index && a.plan.files.rows == b.plan.files.rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t choice = data[0];
  const size_t block = data[1] % 16 + 1;
  const std::string_view csv(reinterpret_cast<const char*>(data + 2), size - 2);
  ImportOptions options;
  options.headerRow = (choice & 1) != 0;
  options.transliterate = (choice & 2) != 0;
  static const char DELIMITERS[] = {'\0', ',', ';', '\t'};
  options.delimiter = DELIMITERS[(choice >> 2) & 3];
  static const Encoding ENCODINGS[] = {Encoding::utf8, Encoding::latin1, Encoding::cp1252,
                                       Encoding::cp437};
  options.encoding = ENCODINGS[(choice >> 4) & 3];
  options.fill = (data[1] & 16) != 0;
  options.comment = (data[1] & 32) != 0 ? '#' : '\0';
  static const std::vector<std::string> FIELDS[] = {
      {}, {"A:5", "B#:6.2"}, {"A:3=2", "B:4=C"}, {"NAME:8", "N#:3"}};
  const std::vector<std::string>& fields = FIELDS[(choice >> 6) & 3];

  const Outcome whole = plan(csv, csv.size() + 1, fields, options);
  const Outcome split = plan(csv, block, fields, options);
  if (!samePlan(whole, split)) {
    for (const Outcome* o : {&whole, &split}) {
      std::fprintf(stderr, "%s: refused \"%s\", %zu rows\n", o == &whole ? "whole" : "split",
                   o->refused.c_str(), static_cast<size_t>(o->plan.files.rows));
      for (const std::string& line : o->plan.summary) std::fprintf(stderr, "  %s\n", line.c_str());
      for (const std::string& line : o->plan.faults) std::fprintf(stderr, "  %s\n", line.c_str());
    }
  }
  fuzz::require(samePlan(whole, split), "the blocks the input came in changed the plan");
  if (!whole.refused.empty() || !whole.plan.faults.empty()) return 0;
  const DatabaseFiles& files = whole.plan.files;
  fuzz::require(files.data.size() % BLOCK_SIZE == 0, "a data file of part of a block");
  fuzz::require(files.index.size() % BLOCK_SIZE == 0, "an index of part of a block");
  fuzz::require(!files.header.empty() && files.header.find('\x1a') != std::string::npos,
                "a header without its end-of-file byte");
  int width = 1;
  for (int k = 1; k <= whole.plan.fields.fieldCount; ++k)
    width += whole.plan.fields.fields[k].length;
  const size_t records = static_cast<size_t>(files.rows) + 1;
  fuzz::require(files.data.size() >= records * static_cast<size_t>(width),
                "a data file shorter than its records");
  fuzz::require(files.data[static_cast<size_t>(files.rows) * static_cast<size_t>(width)] == '\\',
                "no end marker after the records");
  return 0;
}
