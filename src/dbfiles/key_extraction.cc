#include "dbfiles/key_extraction.h"

namespace vellumo {

int16_t extractKeys(const HandoffRecord&, const SortSpec&, platform::Disk&, TextStore&,
                    TextScreen&, KeyArray&, OpenFiles&) {
  return 0;
}
std::string makeSortKey(const SortSpec&, std::string_view, int) { return {}; }
std::string rightJustify(std::string_view slice) { return std::string(slice); }
std::string fourDigitNumber(int) { return "0000"; }

}  // namespace vellumo
