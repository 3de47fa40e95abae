// The Terminal through ncursesw. It paints the image on the terminal's normal screen (not the
// alternate one), so whatever the module showed last stays visible after it has ended or passed
// control on. The text cursor stays hidden while the terminal is taken.
//
// The image's rows are mapped onto the window as platform/terminal.h says: the module's 25 rows
// all at the window's top in 25 rows or more, rows 2 to 25 in 24 (row 25 asks every question,
// and row 1 is blank in a normal run); the browser's, laid out for the window, fill it. A
// window with fewer than 24 rows, or narrower than the image needs, shows in its place a
// notice of the size needed and the size it has, until it is made larger; the image is kept,
// and a change of size repaints at once.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/terminal.h"

// The terminal library's screen, declared here so that its header stays in this adapter's file.
struct screen;
typedef struct screen SCREEN;

namespace vellumo::platform {

// Standard input and output are both a terminal.
bool haveTerminal();

// Why the module's screen cannot be shown here, as one line for the user: standard input or
// output is not a terminal, TERM names no terminal type this system describes, or the
// terminal cannot address the cursor. Empty when the screen can be used. Reads only the
// terminal description; changes no mode of the terminal.
std::string terminalProblem();

class NcursesTerminal : public Terminal {
 public:
  // Paints each byte of the image by its glyph in `glyphs`, which outlives the terminal.
  // Nothing of the tty changes until start().
  // `program` is the name the size notice gives.
  explicit NcursesTerminal(const GlyphTable& glyphs, std::string program = "vellumo-sort")
      : glyphs_(glyphs), program_(std::move(program)) {}
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  // Takes the terminal on standard input and output: raw keys, no echo, the cursor hidden and
  // the screen cleared. Returns "" once taken; otherwise the line of terminalProblem() that
  // says why it cannot be, with the tty as it was, for the caller to report.
  std::string start();

  int startWidth() const override { return startWidth_; }
  WindowSize windowSize() const override;
  void show(const ScreenImage& image) override;
  // Leaves what the module showed on the screen and the tty's cursor, visible, at the start
  // of a line of its own below it, with the tty modes as they were at start. When the window
  // showed the notice, the notice goes and the image's rows are written out as lines instead,
  // so that a stop line can still be read.
  void release() override;

  // Takes the terminal again after release(), showing the last image; nothing when taken.
  void takeBack();
  // From now on, while the terminal is taken, it is asked to mark what is pasted into it
  // (bracketed paste, DEC private mode 2004), for a keyboard that takes pastes (see
  // KeyDecoder::takePastes). Only a terminal whose cursor addressing is ECMA-48's is asked,
  // which ignores a private mode it lacks; the mode goes off whenever the tty is given back,
  // a stop signal included. The module never asks.
  void askForPastes();
  // See Terminal::takeKeysOnly: the tty's modes as when taken, nothing painted.
  void takeKeysOnly() override;

  // The window shows the image (and not the notice), so the user sees what a key answers.
  bool showsScreen() const;
  // A descriptor that becomes readable when the window's size changes; followSize() then
  // takes the new size.
  int resizeSignal() const;
  // Takes the window's present size and paints everything anew.
  void followSize();
  // Whether the window's size has changed since the last call (or the start): a screen laid
  // out for the window is then laid out again.
  bool takeSizeChange();

 private:
  // The image row (0-based) shown on the window's first row, or -1 for the notice.
  int firstRowShown() const;
  // Tells ncurses the window's present size.
  void takeWindowSize();
  void paint(bool everything);
  // Shows the text cursor at the image's cursor when the image asks for it, else hides it.
  void placeCursor();
  void refreshOnNormalScreen();
  // The bytes that put the tty's cursor at the start of exitLine(), scrolling when needed.
  std::string moveBelowBytes() const;
  // Tells the stop-signal handler how to leave the terminal as things now stand.
  void updateSignalExit();

  const GlyphTable& glyphs_;
  std::string program_;
  SCREEN* screen_ = nullptr;  // from start() on
  int startWidth_ = 80;
  bool taken_ = false;
  std::vector<std::string> notice_;  // the notice's lines while it shows, else empty
  ScreenImage last_;
  ScreenImage painted_;  // what stdscr holds: rows not yet painted are empty strings
  std::string signalExit_;
  bool cursorShown_ = false;
  bool sizeChanged_ = false;  // see takeSizeChange
  bool keysOnly_ = false;     // taken by takeKeysOnly: nothing painted since
  std::string pastesOn_;      // asks for marked pastes; empty when they are not asked for
  std::string pastesOff_;
};

// The window's row (1-based) where the tty's cursor goes on the way out, when the window shows
// `image` from its row `firstRow` + 1 on: the first row below both the last row that is not
// blank and the line the image's cursor is on (the next one when the cursor is past column 1).
// One more than the window's last row when that row is taken.
int exitLine(const ScreenImage& image, int firstRow);

// The notice shown in place of an image `width` columns wide in a window of `windowColumns` by
// `windowRows`: words wrapped to the window's width (a word wider than the window is cut).
std::vector<std::string> sizeNotice(int windowColumns, int windowRows, int width,
                                    const std::string& program = "vellumo-sort");

}  // namespace vellumo::platform
