// Drives a program on a pseudo-terminal of its own, as a user at a terminal would, and times
// what it does from a key to the screen settled: for bench/browser, which times the browser
// and the sqlite3 shell side by side. A script, one step a line, says what to type and what to
// wait for; the screen is worked out from the bytes the program writes (bench/terminal_model).
//
// A screen is settled once it shows every text the script expects, the program is blocked
// waiting for input with no time limit (as /proc/PID/syscall tells: read on standard input,
// or poll, ppoll, select or pselect6 without a timeout) and nothing it wrote is left unread.
// The driver never sleeps to guess it: the texts expected are what the key brings about, so
// they cannot already stand before the program has taken the key.
//
//   vellumo-pty [--size COLUMNSxROWS] [--limit SECONDS] [--transcript FILE] SCRIPT --
//               PROGRAM [ARGUMENT...]
//
// The script's steps (SCRIPT, or standard input for -; blank lines and lines that begin with #
// are skipped; TEXT is the rest of the line, with \r \n \t \e \\ and \xHH as in C):
//   time NAME      the next start or send begins the timing NAME, which the next settle ends
//   start          starts PROGRAM on the terminal, in this directory, with this environment
//   send TEXT      writes TEXT to the terminal, as one write
//   expect TEXT    the next settle waits until a row of the screen shows TEXT
//   cursor TEXT    the next settle waits until the cursor's row shows TEXT
//   cursor-row TEXT  the next settle waits until the cursor's row reads TEXT, trailing blanks
//                  aside
//   settle         waits until the screen is settled (above), then forgets what it expected;
//                  some text must be expected
//   peak           prints "peak KIB", the program's peak resident memory until now
//   screen FILE    writes the screen's rows to FILE, one a line, then "cursor ROW COLUMN"
//                  (from 1)
//   end            waits for the program to end, which it must with status 0
// It prints "NAME SECONDS" for each timing. A program still running after the last step is
// killed.
//
// Exit status 0 when every step was done; 1 when one could not be (a wait passed --limit,
// default 60 seconds, or the program ended early or with another status), with a line on
// standard error and the screen as it stood, or when the figures cannot be written; 2 with the
// usage on standard error for a command line it does not take. --help and --version answer on
// standard output (status 1 and a line on standard error when it cannot be written).
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/terminal_model.h"
#include "platform/process.h"
#include "platform/standard_output.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* USAGE =
    "usage: vellumo-pty [--size COLUMNSxROWS] [--limit SECONDS] [--transcript FILE] SCRIPT --\n"
    "                   PROGRAM [ARGUMENT...]\n"
    "       vellumo-pty --help | --version\n";

constexpr const char* HELP =
    "\n"
    "For bench/browser: runs PROGRAM on a pseudo-terminal of its own (80 by 24 unless --size\n"
    "says otherwise) and follows SCRIPT, one step a line (- reads it from standard input):\n"
    "  time NAME        the next start or send begins the timing NAME; the next settle ends it\n"
    "  start            starts PROGRAM\n"
    "  send TEXT        types TEXT (\\r \\n \\t \\e \\\\ \\xHH as in C)\n"
    "  expect TEXT      the next settle waits for a row that shows TEXT\n"
    "  cursor TEXT      ... for the cursor's row to show TEXT\n"
    "  cursor-row TEXT  ... for the cursor's row to read TEXT\n"
    "  settle           waits for those (one at least) and for PROGRAM to wait for input,\n"
    "                   without a time limit, with all it wrote read\n"
    "  peak             prints \"peak KIB\": PROGRAM's peak resident memory so far\n"
    "  screen FILE      writes the screen to FILE, then \"cursor ROW COLUMN\"\n"
    "  end              waits for PROGRAM to end with status 0\n"
    "and prints \"NAME SECONDS\" for each timing. --limit: how long a wait may take (60 s);\n"
    "--transcript: where to keep every byte PROGRAM wrote.\n"
    "\n"
    "Exit status:\n"
    "  0  every step done\n"
    "  1  a step could not be done (a line on standard error says which, then the screen)\n"
    "  2  a command line it does not take\n";

struct Step {
  std::string word;
  std::string text;
};

// The text of a step with its escapes made into the bytes they stand for; nothing for an
// escape it does not know.
std::optional<std::string> unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    const size_t simple = std::string_view("rnte\\").find(text[i]);
    if (simple != std::string_view::npos) {
      out += "\r\n\t\x1b\\"[simple];
      continue;
    }
    if (text[i] != 'x' || i + 2 >= text.size()) return std::nullopt;
    const char digits[3] = {text[i + 1], text[i + 2], '\0'};
    char* end = nullptr;
    const long value = std::strtol(digits, &end, 16);
    if (end != digits + 2) return std::nullopt;
    out += static_cast<char>(value);
    i += 2;
  }
  return out;
}

// The steps, or nothing (with the line at fault on standard error) for a script it cannot take.
std::optional<std::vector<Step>> readScript(std::istream& in) {
  static const char* const withText[] = {"time",   "send",       "expect",
                                         "cursor", "cursor-row", "screen"};
  static const char* const bare[] = {"start", "settle", "peak", "end"};
  std::vector<Step> steps;
  std::string line;
  int number = 0;
  bool awaiting = false;  // a text to expect since the last settle
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const size_t blank = line.find(' ');
    Step step{line.substr(0, blank), blank == std::string::npos ? "" : line.substr(blank + 1)};
    bool known = false;
    if (blank != std::string::npos) {
      for (const char* word : withText) known = known || step.word == word;
      if (known && step.word != "time" && step.word != "screen") {
        const std::optional<std::string> bytes = unescaped(step.text);
        known = bytes.has_value();
        if (bytes) step.text = *bytes;
      }
    } else {
      for (const char* word : bare) known = known || step.word == word;
    }
    if (!known) {
      std::fprintf(stderr, "vellumo-pty: script line %d is no step: %s\n", number, line.c_str());
      return std::nullopt;
    }
    // A wait for input alone could end before the program has even taken the key.
    if (step.word == "settle" && !awaiting) {
      std::fprintf(stderr, "vellumo-pty: script line %d: settle expects no text to show\n", number);
      return std::nullopt;
    }
    awaiting = step.word == "expect" || step.word == "cursor" || step.word == "cursor-row" ||
               (awaiting && step.word != "settle");
    steps.push_back(std::move(step));
  }
  return steps;
}

// The program blocked until input comes, however long that takes, as /proc/PID/syscall gives
// it: the call's number and its arguments, or "running" when the program is not blocked.
bool waitsForInput(int syscallFile) {
  char text[256];
  const ssize_t got = ::pread(syscallFile, text, sizeof text - 1, 0);
  if (got <= 0) return false;
  text[got] = '\0';
  std::istringstream fields(text);
  long number = -1;
  if (!(fields >> number)) return false;
  unsigned long long argument[5] = {};
  for (auto& a : argument) {
    std::string word;
    if (!(fields >> word)) return false;
    a = std::strtoull(word.c_str(), nullptr, 16);
  }
  if (number == SYS_read) return argument[0] == 0;
#ifdef SYS_poll
  // The timeout is an int: the register's upper half says nothing.
  if (number == SYS_poll) return static_cast<int32_t>(argument[2] & 0xFFFFFFFF) < 0;
#endif
  if (number == SYS_ppoll) return argument[2] == 0;
#ifdef SYS_select
  if (number == SYS_select) return argument[4] == 0;
#endif
  if (number == SYS_pselect6) return argument[4] == 0;
  return false;
}

class Driver {
 public:
  Driver(int columns, int rows, std::chrono::milliseconds limit, std::ofstream* transcript)
      : model_(columns, rows),
        columns_(columns),
        rows_(rows),
        limit_(limit),
        transcript_(transcript) {}

  ~Driver() {
    if (pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // False, with the reason in failure(), when the step could not be done.
  bool run(const Step& step) {
    if (step.word == "time") {
      timing_ = step.text;
      timed_ = false;
      return true;
    }
    if (step.word == "start") return start();
    if (pid_ <= 0) return fail("the step \"" + step.word + "\" comes before start");
    if (step.word == "send") return send(step.text);
    if (step.word == "expect") {
      expected_.push_back(step.text);
    } else if (step.word == "cursor") {
      cursorHolds_.push_back(step.text);
    } else if (step.word == "cursor-row") {
      cursorRow_ = step.text;
    } else if (step.word == "settle") {
      return settle();
    } else if (step.word == "peak") {
      return peak();
    } else if (step.word == "screen") {
      std::ofstream out(step.text);
      for (const std::string& row : model_.rows()) out << row << '\n';
      out << "cursor " << model_.cursorRow() + 1 << ' ' << model_.cursorColumn() + 1 << '\n';
      if (!out) return fail("cannot write " + step.text);
    } else if (step.word == "end") {
      return end();
    }
    return true;
  }

  void setProgram(char** argv) { argv_ = argv; }

  const std::string& failure() const { return failure_; }
  std::vector<std::string> screen() const { return model_.rows(); }

 private:
  bool fail(const std::string& why) {
    failure_ = why;
    return false;
  }

  bool start() {
    if (pid_ > 0) return fail("start comes twice");
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
      return fail(std::string("cannot make a pseudo-terminal: ") + std::strerror(errno));
    const char* name = ::ptsname(master_);
    const int slave = name ? ::open(name, O_RDWR | O_NOCTTY) : -1;
    if (slave < 0) return fail(std::string("cannot open the terminal: ") + std::strerror(errno));
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    ::ioctl(slave, TIOCSWINSZ, &size);
    beginTiming();
    pid_ = ::fork();
    if (pid_ < 0) return fail(std::string("cannot start: ") + std::strerror(errno));
    if (pid_ == 0) {
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      ::dup2(slave, STDIN_FILENO);
      ::dup2(slave, STDOUT_FILENO);
      ::dup2(slave, STDERR_FILENO);
      if (slave > STDERR_FILENO) ::close(slave);
      ::close(master_);
      ::execvp(argv_[0], argv_);
      std::fprintf(stderr, "vellumo-pty: cannot run %s: %s\r\n", argv_[0], std::strerror(errno));
      ::_exit(127);
    }
    ::close(slave);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    const std::string proc = "/proc/" + std::to_string(pid_) + "/";
    syscallFile_ = ::open((proc + "syscall").c_str(), O_RDONLY);
    if (syscallFile_ < 0)
      return fail("cannot read " + proc + "syscall: " + std::strerror(errno) +
                  " (it takes the right to trace the program)");
    return true;
  }

  void beginTiming() {
    if (!timing_.empty() && !timed_) {
      began_ = Clock::now();
      timed_ = true;
    }
  }

  bool send(const std::string& bytes) {
    beginTiming();
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t wrote = ::write(master_, bytes.data() + sent, bytes.size() - sent);
      if (wrote > 0) {
        sent += static_cast<size_t>(wrote);
      } else if (wrote < 0 && errno != EAGAIN && errno != EINTR) {
        return fail(std::string("cannot type: ") + std::strerror(errno));
      } else {
        drain();
      }
    }
    return true;
  }

  // Reads all the program has written so far into the screen.
  void drain() {
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got > 0) {
        model_.feed(std::string_view(buffer, static_cast<size_t>(got)));
        if (transcript_) transcript_->write(buffer, got);
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && errno == EIO) hungUp_ = true;  // every descriptor of the terminal closed
      return;
    }
  }

  bool outputPending() const {
    pollfd output{master_, POLLIN, 0};
    return ::poll(&output, 1, 0) > 0 && (output.revents & POLLIN) != 0;
  }

  bool shown() const {
    for (const std::string& text : expected_)
      if (!model_.holds(text)) return false;
    const std::string row = model_.rows()[static_cast<size_t>(model_.cursorRow())];
    for (const std::string& text : cursorHolds_)
      if (row.find(text) == std::string::npos) return false;
    if (cursorRow_) {
      std::string wanted = *cursorRow_;
      while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
      if (row != wanted) return false;
    }
    return true;
  }

  std::string awaited() const {
    std::string what;
    for (const std::string& text : expected_) what += " \"" + text + "\"";
    for (const std::string& text : cursorHolds_) what += " \"" + text + "\" at the cursor";
    if (cursorRow_) what += " the cursor's row \"" + *cursorRow_ + "\"";
    return what.empty() ? " nothing but a wait for input" : what;
  }

  bool ended() {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    status_ = status;
    return true;
  }

  bool settle() {
    const Clock::time_point deadline = Clock::now() + limit_;
    for (;;) {
      drain();
      if (shown()) {
        if (waitsForInput(syscallFile_) && !outputPending()) break;
        ::sched_yield();
      } else {
        if (hungUp_ || ended()) return fail("the program ended while awaiting" + awaited());
        pollfd output{master_, POLLIN, 0};
        ::poll(&output, 1, 100);
      }
      if (Clock::now() > deadline) return fail("waited in vain for" + awaited());
    }
    const Clock::time_point settled = Clock::now();
    if (timed_) {
      std::printf("%s %.9f\n", timing_.c_str(),
                  std::chrono::duration<double>(settled - began_).count());
      std::fflush(stdout);
    }
    timing_.clear();
    timed_ = false;
    expected_.clear();
    cursorHolds_.clear();
    cursorRow_.reset();
    return true;
  }

  bool peak() {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmHWM:", 0) == 0) {
        std::printf("peak %ld\n", std::strtol(line.c_str() + 6, nullptr, 10));
        std::fflush(stdout);
        return true;
      }
    }
    return fail("the program's peak memory cannot be read");
  }

  bool end() {
    const Clock::time_point deadline = Clock::now() + limit_;
    while (!ended()) {
      drain();
      if (Clock::now() > deadline) return fail("the program did not end");
      pollfd output{master_, POLLIN, 0};
      ::poll(&output, 1, hungUp_ ? 10 : 100);
    }
    drain();
    if (WIFEXITED(status_) && WEXITSTATUS(status_) == 0) return true;
    return fail(WIFEXITED(status_)
                    ? "the program ended with status " + std::to_string(WEXITSTATUS(status_))
                    : "the program was ended by signal " + std::to_string(WTERMSIG(status_)));
  }

  vellumo::bench::TerminalModel model_;
  int columns_;
  int rows_;
  std::chrono::milliseconds limit_;
  std::ofstream* transcript_;
  char** argv_ = nullptr;
  pid_t pid_ = -1;
  int status_ = 0;
  int master_ = -1;
  int syscallFile_ = -1;
  bool hungUp_ = false;
  std::string timing_;
  bool timed_ = false;
  Clock::time_point began_;
  std::vector<std::string> expected_;
  std::vector<std::string> cursorHolds_;
  std::optional<std::string> cursorRow_;
  std::string failure_;
};

bool readSize(const char* text, int& columns, int& rows) {
  char* end = nullptr;
  columns = static_cast<int>(std::strtol(text, &end, 10));
  if (end == text || *end != 'x') return false;
  const char* at = end + 1;
  rows = static_cast<int>(std::strtol(at, &end, 10));
  return end != at && *end == '\0' && columns >= 2 && columns <= 1000 && rows >= 2 && rows <= 1000;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2)
    if (const std::optional<int> status = vellumo::platform::answerHelpOrVersion(
            "vellumo-pty", argv[1], std::string(USAGE) + HELP))
      return *status;
  int columns = 80;
  int rows = 24;
  long limitSeconds = 60;
  const char* transcriptName = nullptr;
  int at = 1;
  bool good = true;
  for (; at + 1 < argc && argv[at][0] == '-' && argv[at][1] == '-' && argv[at][2] != '\0';
       at += 2) {
    const std::string option = argv[at];
    if (option == "--size") {
      good = good && readSize(argv[at + 1], columns, rows);
    } else if (option == "--limit") {
      char* end = nullptr;
      limitSeconds = std::strtol(argv[at + 1], &end, 10);
      good = good && *end == '\0' && end != argv[at + 1] && limitSeconds > 0;
    } else if (option == "--transcript") {
      transcriptName = argv[at + 1];
    } else {
      good = false;
    }
  }
  // SCRIPT -- PROGRAM...
  if (!good || at + 2 >= argc || std::strcmp(argv[at + 1], "--") != 0 ||
      (argv[at][0] == '-' && argv[at][1] != '\0')) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  std::optional<std::vector<Step>> steps;
  if (std::strcmp(argv[at], "-") == 0) {
    steps = readScript(std::cin);
  } else {
    std::ifstream script(argv[at]);
    if (!script) {
      std::fprintf(stderr, "vellumo-pty: cannot read the script %s\n", argv[at]);
      return 1;
    }
    steps = readScript(script);
  }
  if (!steps) return 1;
  std::ofstream transcript;
  if (transcriptName) {
    transcript.open(transcriptName, std::ios::binary);
    if (!transcript) {
      std::fprintf(stderr, "vellumo-pty: cannot write %s\n", transcriptName);
      return 1;
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
  Driver driver(columns, rows, std::chrono::seconds(limitSeconds),
                transcriptName ? &transcript : nullptr);
  driver.setProgram(argv + at + 2);
  for (const Step& step : *steps) {
    if (driver.run(step)) continue;
    std::fprintf(stderr, "vellumo-pty: %s; the screen:\n", driver.failure().c_str());
    for (const std::string& row : driver.screen()) std::fprintf(stderr, "|%s\n", row.c_str());
    return 1;
  }
  // The figures printed as the steps went: lost, they would leave a run without its figures.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "vellumo-pty: %s\n",
                 vellumo::platform::standardOutputProblem(errno != 0 ? errno : EIO).c_str());
    return 1;
  }
  return 0;
}
