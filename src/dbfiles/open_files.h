// The database files a run holds open between phases: the data file from key extraction to
// the end of the index build, the index file during the build.
#pragma once

#include <memory>

#include "dbfiles/record_file.h"

namespace vellumo {

class IndexWriter;

struct OpenFiles {
  std::unique_ptr<RecordFile> data;
  std::unique_ptr<IndexWriter> index;

  OpenFiles();
  ~OpenFiles();
  // Closes what is open. An index that was not finished is discarded, the old one kept.
  void closeAll();
  bool empty() const { return !data && !index; }
};

}  // namespace vellumo
