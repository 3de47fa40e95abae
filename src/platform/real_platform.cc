#include "platform/real_platform.h"

#include <unistd.h>

namespace vellumo::platform {

struct RealPlatform::Adapters {};

RealPlatform::RealPlatform(char**) : adapters_(std::make_unique<Adapters>()) {}
RealPlatform::~RealPlatform() = default;

bool haveTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

}  // namespace vellumo::platform
