#include "run/handoff.h"

namespace vellumo {

HandoffRecord readHandoff(platform::Disk&) { return {}; }
void applyScreenWidth(const HandoffRecord&, TextScreen&) {}
std::string handoffBytes(const HandoffRecord&) { return {}; }
void writeHandoff(const HandoffRecord&, platform::Disk&) {}

}  // namespace vellumo
