/*
 * Closes a run's files before its directory hold, here where IndexWriter is a complete type and
 * can be destroyed.
 */
#include "dbfiles/open_files.h"

#include "dbfiles/index_writer.h"

namespace vellumo {

OpenFiles::OpenFiles() = default;
OpenFiles::~OpenFiles() { closeAll(); }

void OpenFiles::closeFiles() {
  if (index) index->discard();
  index.reset();
  if (data) data->close();
  data.reset();
}

void OpenFiles::closeAll() {
  closeFiles();
  hold.reset();
}

}  // namespace vellumo
