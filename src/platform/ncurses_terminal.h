// The Terminal through ncursesw. It paints the image at the top-left of the terminal's normal
// screen (not the alternate one), so whatever the module showed last stays visible after it
// has ended or passed control on. The text cursor stays hidden while the terminal is taken.
// A terminal smaller than the image shows the rows and columns that fit; the rest of the image
// is kept and appears when the terminal grows.
#pragma once

#include "platform/terminal.h"

namespace vellumo::platform {

class NcursesTerminal : public Terminal {
 public:
  // Takes the terminal on standard input and output: raw keys, no echo, the cursor hidden and
  // the screen cleared. A terminal type that ncurses does not know ends the process with a
  // line on standard error and status 1.
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  int startWidth() const override { return startWidth_; }
  void show(const ScreenImage& image) override;
  // Leaves the last image on the screen and the tty's cursor at the image's cursor position,
  // visible, with the tty modes as they were at start.
  void release() override;

  // Takes the terminal again after release(), showing the last image; nothing when taken.
  void takeBack();
  // Paints the whole last image anew, as after a change of the terminal's size.
  void repaint();

 private:
  void paintRows(bool everything);
  void refreshAndFollowSize();
  // A refresh that may switch to the alternate screen, then back to the normal one.
  void refreshOnNormalScreen();

  int startWidth_ = 80;
  bool taken_ = false;
  ScreenImage last_;
  ScreenImage painted_;  // what stdscr holds: rows not yet painted are empty strings
  int lines_ = 0;
  int columns_ = 0;
};

}  // namespace vellumo::platform
