// The module's side of the hand-off beyond the file itself (dbfiles/handoff_file.h): the
// screen width that CHAIN.EZ asks for, applied after the header is read.
// Stops: "Illegal function call".
#pragma once

#include "base/run_tables.h"
#include "screen/text_screen.h"

namespace vellumo {

// Switches the screen to 40 or 80 columns (which clears it) when that differs from its width;
// an equal width leaves the screen as it is. Any other width stops the run.
void applyScreenWidth(const HandoffRecord& handoff, TextScreen& screen);

}  // namespace vellumo
