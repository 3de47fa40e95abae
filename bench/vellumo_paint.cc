// What it costs the module to paint the field list, against a bare ncurses program that
// paints the same text. bench/paint times the two in a terminal, one process per paint:
//
//   vellumo-paint module   the module's own dialogue lists 42 fields and asks for sort field 1
//                          through its terminal adapter, then gives the terminal back and ends
//                          where it would wait for the first key;
//   vellumo-paint bare     newterm, the same names and question at the same places with
//                          mvaddstr, one refresh, endwin.
//
// Both are this one program, so both load the same libraries; what differs is the painting.
// Standard input and output must be a terminal of at least 80 columns and 25 rows, or the
// terminal named after the mode is opened as both (a timer may give no terminal as input):
//
//   vellumo-paint module|bare [TTY]
//
// Exit status 0 once painted, 1 when the terminal cannot be used, 2 with the usage on standard
// error for a command line it does not take. --help and --version answer on standard output
// without a terminal.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "base/code_page.h"
#include "base/run_tables.h"
#include "bench/full_header.h"
#include "platform/keyboard.h"
#include "platform/ncurses_terminal.h"
#include "platform/speaker.h"
#include "platform/standard_output.h"
#include "screen/console.h"
#include "screen/sort_dialogue.h"
#include "screen/text_screen.h"

// Last: <curses.h> defines key names such as KEY_ENTER as macros.
#include <curses.h>

namespace {

using namespace vellumo;

// The first question as the dialogue asks it on the prompt line, with room for 12 characters.
constexpr const char* FIRST_QUESTION = "SORT FIELD # 1:____________";
constexpr int PROMPT_ROW = 25;
constexpr int LIST_ROWS = 22;  // field k stands in row (k mod 22) + 2, column 1 or 41

constexpr const char* USAGE =
    "usage: vellumo-paint module|bare [TTY]\n"
    "       vellumo-paint --help | --version\n";

constexpr const char* HELP =
    "\n"
    "For bench/paint: paints a list of 42 field names and the first sort question, then ends.\n"
    "  module  through the sort module's own dialogue and terminal adapter\n"
    "  bare    with plain ncurses calls at the same places, one refresh\n"
    "on standard input and output, or on the terminal TTY, of at least 80 by 25. It reads\n"
    "and writes no file.\n"
    "\n"
    "Exit status:\n"
    "  0  painted\n"
    "  1  the terminal cannot be used\n"
    "  2  a command line it does not take\n";

// The first key is asked for once the list and the question are on the terminal: the paint
// is done, and the program ends as the module would end there, the terminal given back.
class EndAtFirstKey : public platform::Keyboard {
 public:
  explicit EndAtFirstKey(platform::NcursesTerminal& terminal) : terminal_(terminal) {}
  platform::Key next() override {
    terminal_.release();
    std::exit(0);
  }

 private:
  platform::NcursesTerminal& terminal_;
};

class Silent : public platform::Speaker {
 public:
  void beep() override {}
};

int paintAsTheModule() {
  platform::NcursesTerminal terminal(cp437Glyphs());
  if (!terminal.start().empty()) return 1;
  Silent speaker;
  TextScreen screen(terminal.startWidth());
  screen.attach(&terminal, &speaker);
  EndAtFirstKey keyboard(terminal);
  Console console{screen, keyboard, speaker};
  chooseSortFields(bench::fullHeader(), console);
  return 1;
}

int paintBare() {
  if (newterm(nullptr, stdout, stdin) == nullptr) return 1;
  raw();
  noecho();
  curs_set(0);
  for (int k = 1; k <= MAX_FIELDS; ++k)
    mvaddstr(k % LIST_ROWS + 1, k / LIST_ROWS * 40, bench::FULL_HEADER_NAMES[k - 1]);
  mvaddstr(PROMPT_ROW - 1, 0, FIRST_QUESTION);
  refresh();
  endwin();
  return 0;
}

// Makes the terminal standard input and output.
bool useTerminal(const char* path) {
  const int fd = ::open(path, O_RDWR | O_NOCTTY);
  if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0 || ::dup2(fd, STDOUT_FILENO) < 0) return false;
  if (fd > STDOUT_FILENO) ::close(fd);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2)
    if (const std::optional<int> status = vellumo::platform::answerHelpOrVersion(
            "vellumo-paint", argv[1], std::string(USAGE) + HELP))
      return *status;
  const bool known = (argc == 2 || argc == 3) &&
                     (std::strcmp(argv[1], "module") == 0 || std::strcmp(argv[1], "bare") == 0);
  if (!known) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  if (argc == 3 && !useTerminal(argv[2])) {
    std::fprintf(stderr, "vellumo-paint: cannot use the terminal %s\n", argv[2]);
    return 1;
  }
  return std::strcmp(argv[1], "module") == 0 ? paintAsTheModule() : paintBare();
}
