/*
 * Runs the browser on one named database, or alternates between the list of databases and the
 * browser until the user leaves. Both ways take the terminal first and release it at the end.
 */
#include "browser/browser_screens.h"

#include <optional>
#include <utility>

#include "browser/browsed_database.h"
#include "browser/browser.h"
#include "browser/database_list.h"
#include "frontend/front_end_error.h"

namespace vellumo::browser {

void BrowserScreens::takeTerminal() {
  const std::string problem = screen_.take();
  if (!problem.empty()) throw frontend::FrontEndError{"the browser needs a terminal: " + problem};
}

void BrowserScreens::browse(const std::string& name) {
  // Read once, before the terminal is taken, and shown as read.
  BrowsedDatabase database = loadDatabase(disk_, name);
  // A failed read has thrown by now, with the terminal still untouched.
  takeTerminal();
  browser::browse(screen_.terminal(), screen_.keyboard(), disk_, sorter_, std::move(database));
  screen_.terminal().release();
}

void BrowserScreens::chooseAndBrowse(const std::vector<std::string>& names,
                                     const std::string& note) {
  takeTerminal();
  platform::Terminal& terminal = screen_.terminal();
  std::string message = note;
  std::string name;
  for (;;) {
    const std::optional<std::string> chosen =
        chooseDatabase(terminal, screen_.keyboard(), listDatabases(disk_, names), message, name);
    if (!chosen) break;
    // The last choice is handed back to the next list, while the note is shown only once. The
    // databases are listed anew on each round.
    name = *chosen;
    message.clear();
    // Leaving with q returns to the list; Ctrl-C ends both.
    if (browser::browse(terminal, screen_.keyboard(), disk_, sorter_, name).ctrlC) break;
  }
  showBlank(terminal);
  terminal.release();
}

}  // namespace vellumo::browser
