#include "dbfiles/record_file.h"

#include <utility>

namespace vellumo {

RecordFile::RecordFile(std::unique_ptr<platform::DiskFile> file, TextStore& store, int length)
    : file_(std::move(file)), store_(store), buffer_(static_cast<size_t>(length), '\0') {}
RecordFile::~RecordFile() = default;
void RecordFile::defineView(int width) { viewWidth_ = width; }
void RecordFile::read(int32_t) {}
std::string_view RecordFile::view() const {
  return std::string_view(buffer_).substr(0, static_cast<size_t>(viewWidth_));
}
void RecordFile::setView(std::string_view) {}
void RecordFile::write(int32_t) {}
void RecordFile::close() { file_.reset(); }

}  // namespace vellumo
