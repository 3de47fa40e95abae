// The terminal window of standard output, for a program that prints lines rather than drawing a
// screen: its size, and clearing it by the terminal's own description.
#pragma once

namespace vellumo::platform {

// The window's rows and columns; false (and nothing set) when standard output is no terminal
// or its size is unknown.
bool windowSize(int& rows, int& columns);

// Clears the window and puts the cursor at its top left, when standard output is a terminal
// whose description can clear it; else does nothing. Changes no mode of the terminal.
void clearWindow();

}  // namespace vellumo::platform
