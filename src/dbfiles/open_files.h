// The database files a run holds open between phases: the data file from key extraction to
// the end of the index build, the index file during the build; and the directory's hold,
// from the check of the old index to the new hand-off file.
#pragma once

#include <memory>
#include <optional>

#include "dbfiles/record_file.h"
#include "platform/disk.h"

namespace vellumo {

class IndexWriter;

struct OpenFiles {
  std::unique_ptr<RecordFile> data;
  std::unique_ptr<IndexWriter> index;
  // Taken before the index build, so another run can change nothing between the check of the
  // old index and the new hand-off file.
  std::optional<platform::DirectoryHold> hold;

  OpenFiles();
  ~OpenFiles();
  // Closes the data and the index file. An index that was not finished is discarded, the old
  // one kept.
  void closeFiles();
  // closeFiles, then ends the hold (which gives the directory up unless a caller's hold is
  // still alive on the disk): a run that holds the directory removes the aside files
  // it finds, so no other run may take it while this one's are still there.
  void closeAll();
  bool empty() const { return !data && !index && !hold; }
};

}  // namespace vellumo
