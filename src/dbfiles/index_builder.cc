#include "dbfiles/index_builder.h"

namespace vellumo {

RankTable buildRankTable(const KeyArray&, int16_t, bool) { return {}; }
std::string makeIndexEntry(const FieldTable&, std::string_view, int) { return {}; }
void buildIndex(const HandoffRecord&, const FieldTable&, const SortSpec&, int16_t, KeyArray&,
                TextStore&, platform::Disk&, TextScreen&, OpenFiles& files) {
  files.closeAll();
}

}  // namespace vellumo
