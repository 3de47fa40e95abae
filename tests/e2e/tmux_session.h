// Drives a program in a real terminal: a private tmux server per session, an 80 by 25 pane,
// keys sent with send-keys and the screen read with capture-pane. Every wait is bounded.
// The pane's command runs in a directory of the test's own; its exit status goes to a file
// outside that directory, so neither the screen nor the files the program leaves change.
// A test that needs a terminal starts with SKIP_WITHOUT_TMUX(): where tmux cannot be started
// it is skipped, with the reason, rather than failed.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Skips the test that calls it when tmux cannot be started. GTEST_SKIP returns from the
// function it stands in, so this has to be a macro in the test's own body.
#define SKIP_WITHOUT_TMUX()                                                                 \
  if (!::vellumo::e2e::tmuxAvailable())                                                     \
  GTEST_SKIP() << "tmux is not installed (or not on PATH): the end-to-end tests drive the " \
                  "programs in a tmux terminal; install tmux to run them"

namespace vellumo::e2e {

// tmux can be started from PATH.
bool tmuxAvailable();

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLUMNS = 80;
inline constexpr std::chrono::milliseconds WAIT_LIMIT{8000};

// A fresh directory from mkdtemp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::string& bytes);
// The file's bytes, or nothing when there is no such file (or it vanished while read).
std::optional<std::string> readFile(const std::filesystem::path& path);
// A shell script with the execute bit.
void writeScript(const std::filesystem::path& path, const std::string& body);

class TmuxSession {
 public:
  // Starts `command` (a shell command line) in `directory`. `statusFile` receives the exit
  // status once the command has ended; the pane then stays as the command left it.
  TmuxSession(const std::filesystem::path& directory, const std::string& command,
              const std::filesystem::path& statusFile);
  // The same in a pane of `columns` by `rows`.
  TmuxSession(const std::filesystem::path& directory, const std::string& command,
              const std::filesystem::path& statusFile, int columns, int rows);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Types the characters as they stand.
  void type(const std::string& text);
  // One named key: "Enter", "BSpace", "Left", "Escape", "Tab", ...
  void press(const std::string& keyName);
  // The bytes as they stand, in one write to the pane, as a terminal sends a key's sequence.
  void sendBytes(const std::string& bytes);
  // Pastes `text` as tmux pastes a buffer: its line feeds as carriage returns, and marked as a
  // paste (bracketed paste) when the program in the pane has asked for that.
  void paste(const std::string& text);
  // Makes the pane `columns` by `rows`, as when the user resizes the window.
  void resize(int columns, int rows);

  // How many rows the pane has.
  int rows() const { return rows_; }
  // The rows of the pane (25 unless resized), trailing blanks removed, as UTF-8.
  std::vector<std::string> screen() const;
  // The scrolled-off history followed by the screen, trailing blanks removed.
  std::vector<std::string> screenWithHistory() const;
  // The pane shows the alternate screen.
  bool alternateOn() const;
  // The modes a program can leave the terminal in, as tmux sees them: cursor shown, cursor and
  // keypad keys in application mode, insert mode, mouse reporting, the alternate screen.
  std::string terminalModes() const;

  // Waits until some row of the screen holds `text`; false when the limit passes first.
  bool waitForText(const std::string& text, std::chrono::milliseconds limit = WAIT_LIMIT) const;
  // Waits until row `row` (1-based) reads exactly `text` once trailing blanks are removed.
  bool waitForRow(int row, const std::string& text,
                  std::chrono::milliseconds limit = WAIT_LIMIT) const;
  // Waits until the screen reads exactly `rows` (each without its trailing blanks): a program
  // paints a screen in more than one write, so a row seen is no sign the others are there.
  bool waitForScreen(const std::vector<std::string>& rows,
                     std::chrono::milliseconds limit = WAIT_LIMIT) const;
  // Waits until terminalModes() holds `text`.
  bool waitForModes(const std::string& text, std::chrono::milliseconds limit = WAIT_LIMIT) const;
  // The command's exit status, or nothing when it has not ended within the limit.
  std::optional<int> waitForExit(std::chrono::milliseconds limit = WAIT_LIMIT) const;

 private:
  std::vector<std::string> tmux(std::vector<std::string> arguments, bool* ok = nullptr) const;

  std::string socket_;
  std::filesystem::path statusFile_;
  int rows_ = SCREEN_ROWS;
};

// Waits until `path` exists; false when the limit passes first.
bool waitForFile(const std::filesystem::path& path, std::chrono::milliseconds limit = WAIT_LIMIT);

// A screen as text, one row a line, for failure messages.
std::string shown(const std::vector<std::string>& rows);

}  // namespace vellumo::e2e
