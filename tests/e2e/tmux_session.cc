/*
 * Starts a command in a detached tmux session on a server of its own, then drives and watches it
 * by running the tmux client for each request. A request is a list of arguments: tmux() puts the
 * socket name in front, runTool() forks and collects the output, and lines() cuts that into rows.
 * The waits share pollUntil(), which repeats a check until it holds or the limit passes. The exit
 * status takes another path: the pane's shell writes it to a file that waitForExit() reads.
 */
#include "e2e/tmux_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ios>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace vellumo::e2e {

namespace {

constexpr std::chrono::milliseconds POLL_STEP{20};
constexpr const char* SESSION = "e2e";

// For an empty row or one of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so
// the whole row is erased.
std::string withoutTrailingBlanks(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // The shell allows no single quote inside single quotes, so the string is closed, an escaped
      // quote added and the string reopened: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Runs tmux with `arguments`, waits for it and returns its standard output.
std::string runTool(const std::vector<std::string>& arguments, int& status) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDERR_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    // The server, and so every pane, takes its environment from the first client: a UTF-8
    // locale lets the module draw and capture-pane report its code-page glyphs.
    unsetenv("TMUX");
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANG", "C.UTF-8", 1);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only if execvp fails. _exit skips the exit handlers and stdio buffers the child
    // copied from the test process; 127 makes tmuxAvailable() answer false.
    _exit(127);
  }
  // While the parent kept this end open, read would never report the end of the output.
  close(pipeEnds[1]);
  std::string output;
  char buffer[4096];
  ssize_t got;
  // The pipe is drained before waitpid: a child with more output than the pipe holds would block
  // in write and never end.
  while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
    output.append(buffer, static_cast<size_t>(got));
  }
  close(pipeEnds[0]);
  int waitStatus = 0;
  waitpid(child, &waitStatus, 0);
  // A child ended by a signal gives -1, so callers comparing with 0 see a failure.
  status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  return output;
}

// A line feed ends a row rather than starting another: "a\n\nb\n" gives "a", "" and "b", with no
// fourth row.
std::vector<std::string> lines(const std::string& output) {
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    rows.push_back(withoutTrailingBlanks(output.substr(start, end - start)));
    start = end + 1;
  }
  return rows;
}

template <typename Done>
bool pollUntil(std::chrono::milliseconds limit, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Checked before the deadline, so even a limit of zero tries once.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(POLL_STEP);
  }
}

}  // namespace

bool tmuxAvailable() {
  static const bool available = [] {
    int status = -1;
    runTool({"tmux", "-V"}, status);
    return status == 0;
  }();
  return available;
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp replaces the Xs in place, so the pattern is a writable string and holds the real path
  // afterwards. An empty TMPDIR counts as unset.
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vellumo-e2e.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  try {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    // A file of /proc whose process ends while it is read fails the read itself (ESRCH),
    // and libstdc++ throws for that: the file is gone, as if it had not been there.
    return std::nullopt;
  }
}

void writeScript(const std::filesystem::path& path, const std::string& body) {
  writeFile(path, "#!/bin/sh\n" + body);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
}

TmuxSession::TmuxSession(const std::filesystem::path& directory, const std::string& command,
                         const std::filesystem::path& statusFile)
    : TmuxSession(directory, command, statusFile, SCREEN_COLUMNS, SCREEN_ROWS) {}

TmuxSession::TmuxSession(const std::filesystem::path& directory, const std::string& command,
                         const std::filesystem::path& statusFile, int columns, int rows)
    : statusFile_(statusFile), rows_(rows) {
  // The process id keeps test processes running side by side apart, the counter the sessions
  // within one: the second session of process 4321 gets vellumo-e2e-4321-2.
  static std::atomic<int> sessions{0};
  socket_ = "vellumo-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
  // The status is written to a side file and then renamed, so a reader never sees it half
  // written; the sleep keeps the pane, and with it the last screen, until kill-server.
  const std::string partial = statusFile.string() + ".part";
  // `command` goes in unquoted because it is a shell line itself, while the paths are quoted to
  // survive spaces. The echo must come straight after it, or $? would hold another command's
  // status.
  const std::string line = command + "; echo $? > " + quoted(partial) + "; mv " + quoted(partial) +
                           " " + quoted(statusFile.string()) + "; exec sleep 600";
  bool ok = false;
  tmux({"-f", "/dev/null", "new-session", "-d", "-s", SESSION, "-x", std::to_string(columns), "-y",
        std::to_string(rows), "-c", directory.string(), line},
       &ok);
  if (!ok) throw std::runtime_error("tmux new-session failed");
}

TmuxSession::~TmuxSession() { tmux({"kill-server"}); }

std::vector<std::string> TmuxSession::tmux(std::vector<std::string> arguments, bool* ok) const {
  arguments.insert(arguments.begin(), {"tmux", "-u", "-L", socket_});
  int status = 0;
  const std::string output = runTool(arguments, status);
  if (ok != nullptr) *ok = status == 0;
  return lines(output);
}

// -l turns off the lookup of key names: "Enter" arrives as five letters, where press() sends the
// key.
void TmuxSession::type(const std::string& text) { tmux({"send-keys", "-t", SESSION, "-l", text}); }

void TmuxSession::press(const std::string& keyName) { tmux({"send-keys", "-t", SESSION, keyName}); }

void TmuxSession::sendBytes(const std::string& bytes) {
  std::vector<std::string> arguments{"send-keys", "-t", SESSION, "-H"};
  // Read as unsigned: a negative char would widen to eight hex digits and be cut to two, giving ff
  // for byte e9. The sequence ESC [ A goes out as 1b 5b 41.
  for (unsigned char byte : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    arguments.emplace_back(hex);
  }
  tmux(arguments);
}

void TmuxSession::paste(const std::string& text) {
  tmux({"set-buffer", "-b", "e2e", "--", text});
  tmux({"paste-buffer", "-p", "-b", "e2e", "-t", SESSION});
}

void TmuxSession::resize(int columns, int rows) {
  tmux({"resize-window", "-t", SESSION, "-x", std::to_string(columns), "-y", std::to_string(rows)});
  rows_ = rows;
}

std::vector<std::string> TmuxSession::screen() const {
  std::vector<std::string> rows = tmux({"capture-pane", "-p", "-t", SESSION});
  // Missing rows are filled with empty ones, also when tmux fails and prints nothing, so callers
  // can index up to rows_.
  rows.resize(static_cast<size_t>(rows_));
  return rows;
}

std::vector<std::string> TmuxSession::screenWithHistory() const {
  return tmux({"capture-pane", "-p", "-S", "-", "-t", SESSION});
}

bool TmuxSession::alternateOn() const {
  const std::vector<std::string> answer =
      tmux({"display-message", "-p", "-t", SESSION, "#{alternate_on}"});
  return !answer.empty() && answer[0] == "1";
}

std::string TmuxSession::terminalModes() const {
  const std::vector<std::string> answer =
      tmux({"display-message", "-p", "-t", SESSION,
            "cursor #{cursor_flag} keypad-cursor #{keypad_cursor_flag} keypad #{keypad_flag} "
            "insert #{insert_flag} mouse #{mouse_any_flag} alternate #{alternate_on}"});
  return answer.empty() ? "" : answer[0];
}

bool TmuxSession::waitForText(const std::string& text, std::chrono::milliseconds limit) const {
  return pollUntil(limit, [&] {
    for (const std::string& row : screen()) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  });
}

// `row` must lie between 1 and rows(), since row - 1 indexes the screen without a check.
bool TmuxSession::waitForRow(int row, const std::string& text,
                             std::chrono::milliseconds limit) const {
  return pollUntil(limit, [&] { return screen()[static_cast<size_t>(row - 1)] == text; });
}

// `rows` must list every row of the pane, empty ones included: vectors of different lengths never
// compare equal.
bool TmuxSession::waitForScreen(const std::vector<std::string>& rows,
                                std::chrono::milliseconds limit) const {
  return pollUntil(limit, [&] { return screen() == rows; });
}

bool TmuxSession::waitForModes(const std::string& text, std::chrono::milliseconds limit) const {
  return pollUntil(limit, [&] { return terminalModes().find(text) != std::string::npos; });
}

std::optional<int> TmuxSession::waitForExit(std::chrono::milliseconds limit) const {
  std::optional<int> status;
  pollUntil(limit, [&] {
    const std::optional<std::string> text = readFile(statusFile_);
    // The shell writes status 3 as "3\n", of which atoi reads the number. An empty file counts as
    // not ended yet.
    if (text && !text->empty()) status = std::atoi(text->c_str());
    return status.has_value();
  });
  return status;
}

bool waitForFile(const std::filesystem::path& path, std::chrono::milliseconds limit) {
  return pollUntil(limit, [&] { return std::filesystem::exists(path); });
}

std::string shown(const std::vector<std::string>& rows) {
  std::string text;
  for (size_t i = 0; i < rows.size(); ++i) {
    text += (i + 1 < 10 ? " " : "") + std::to_string(i + 1) + "|" + rows[i] + "\n";
  }
  return text;
}

}  // namespace vellumo::e2e
