#include "dbfiles/index_writer.h"

#include <utility>

namespace vellumo {

IndexWriter::IndexWriter(platform::Disk& disk, std::string target)
    : disk_(disk), target_(std::move(target)) {}

IndexWriter::~IndexWriter() { discard(); }

void IndexWriter::discard() {
  if (open_) disk_.discardAside(target_);
  open_ = false;
}

}  // namespace vellumo
