// The glyphs of code page 437 as Unicode characters: what the terminal adapter paints for each
// byte of the screen grid. Codes 0 to 31 and 127 show their graphic glyphs, not control codes.
#pragma once

namespace vellumo::platform {

// The character that shows `code`. 0 and 32 are both a blank; 255 is a no-break space.
char32_t cp437ToUnicode(unsigned char code);

}  // namespace vellumo::platform
