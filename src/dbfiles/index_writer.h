// The new index file while it is built: written aside, committed over the old index when
// complete, discarded otherwise.
#pragma once

#include <string>

#include "platform/disk.h"

namespace vellumo {

class IndexWriter {
 public:
  IndexWriter(platform::Disk& disk, std::string target);
  ~IndexWriter();
  IndexWriter(const IndexWriter&) = delete;
  IndexWriter& operator=(const IndexWriter&) = delete;

  // Removes the aside file unless committed; the old index stays as it was.
  void discard();

 private:
  platform::Disk& disk_;
  std::string target_;
  bool open_ = false;
};

}  // namespace vellumo
