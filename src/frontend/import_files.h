// The files an import makes. The data file is made in one image as the rows arrive: the
// records of given fields are put in place value by value; the values of fields found from the
// data are kept end to end until their lengths are known, then laid out as records in place.
// The image takes the room of the largest data file at once once it passes 64 KiB, so its
// bytes are copied only while it is small and never held twice.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_tables.h"
#include "frontend/import_columns.h"

namespace vellumo::frontend {

struct DatabaseFiles {
  std::string header;
  std::string data;
  std::string index;
  int rows = 0;  // records written
};

// Kept values of fields found from the data: `values` a row from row `fromRow` (0-based) on.
struct KeptWidth {
  int fromRow = 0;
  int values = 0;
};

class ImportImage {
 public:
  // A blank record of `length` bytes after the others, for the row whose values arrive;
  // returns where it begins.
  size_t openRecord(size_t length);
  char* at(size_t offset) { return data_.data() + offset; }
  // The image cut back to `offset`: the record opened there is dropped.
  void cutTo(size_t offset) { data_.resize(offset); }

  // The value of a field found from the data, after those kept before it, in no more bytes
  // than its field will take, whatever the column turns out to hold (see the .cc).
  void keep(std::string_view value);

  // The three files of `rows` records of the fields `plans` and `table` make. With `widths`
  // the image holds kept values, as many a row as they say (the fields after them empty),
  // laid out here as records first.
  DatabaseFiles files(const std::vector<FieldPlan>& plans, const FieldTable& table, int rows,
                      int recordLength, const std::vector<KeptWidth>* widths);

 private:
  void takeValue(size_t& end, size_t& from);
  void layOut(const std::vector<FieldPlan>& plans, const FieldTable& table, int rows,
              int recordLength, const std::vector<KeptWidth>& widths);

  std::string data_;
  std::string lengths_;  // of the kept values, as keep keeps them
  std::string value_;
  std::string formatted_;
};

}  // namespace vellumo::frontend
