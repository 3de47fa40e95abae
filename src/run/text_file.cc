#include "run/text_file.h"

namespace vellumo {

// The reader starts on an empty text, so atEnd is true from the beginning.
ItemReader readTextFile(platform::Disk&, std::string_view, const TextFileSites&) {
  return ItemReader("");
}
// Returning the same object lets calls be chained up to finished.
WriteFormLine& WriteFormLine::text(std::string_view) { return *this; }
WriteFormLine& WriteFormLine::number(int) { return *this; }
std::string WriteFormLine::finished() const { return line_; }
std::string closedTextFile(std::string_view lines) { return std::string(lines); }

}  // namespace vellumo
