// Data records made from record texts, and read back as texts, for tests that build a
// database in memory or compare every record.
#pragma once

#include <string>
#include <vector>

#include "dbfiles/data_image.h"
#include "fakes/fixture_bytes.h"

namespace vellumo::fakes {

// The records of a data file holding `texts`, each as wide as the first (none: no records).
inline DataImage recordsOf(const std::vector<std::string>& texts) {
  if (texts.empty()) return DataImage();
  const size_t width = texts.front().size();
  return DataImage::ofBytes(dataFile(texts, width), static_cast<int>(width));
}

inline std::vector<std::string> textsOf(const DataImage& records) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < records.size(); ++i) texts.emplace_back(records[i]);
  return texts;
}

}  // namespace vellumo::fakes
