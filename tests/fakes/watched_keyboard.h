// The browser tests' name for the scripted keyboard that watches a terminal.
#pragma once

#include "fakes/scripted_keyboard.h"

namespace vellumo::fakes {

using WatchedKeyboard = ScriptedKeyboard;

}  // namespace vellumo::fakes
