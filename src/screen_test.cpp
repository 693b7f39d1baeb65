// SPDX-License-Identifier: MIT
#include "screen.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

#if !defined(_WIN32)
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#endif

namespace length_converter {

// Names the method in failure messages.
void PrintTo(ClearMethod method, std::ostream* out) {
  switch (method) {
    case ClearMethod::kCommand:
      *out << "the cls command";
      break;
    case ClearMethod::kAnsiSequence:
      *out << "the ANSI sequence";
      break;
    case ClearMethod::kNone:
      *out << "no clear";
      break;
  }
}

namespace {

// Counts the flushes of a stream that writes into it.
class FlushCounter : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  int sync() override {
    ++flushes;
    return 0;
  }
};

TEST(ClearScreenWith, WritesTheAnsiClearOfAnXtermAndFlushes) {
  FlushCounter buffer;
  std::ostream out(&buffer);
  out << "menu";
  clear_screen_with({ClearMethod::kAnsiSequence, ""}, out);
  // Cursor home, erase the display, erase the scrollback, in this order.
  EXPECT_EQ(buffer.str(), "menu\x1b[H\x1b[2J\x1b[3J");
  EXPECT_EQ(buffer.flushes, 1);
}

TEST(ClearScreenWith, WritesNothingWithoutAMethod) {
  FlushCounter buffer;
  std::ostream out(&buffer);
  clear_screen_with({ClearMethod::kNone, ""}, out);
  EXPECT_EQ(buffer.str(), "");
  EXPECT_EQ(buffer.flushes, 0);
}

#if !defined(_WIN32)

// Ends the test program, saying why, unless it is destroyed within `seconds`:
// for a call that would otherwise never return.
class Watchdog {
 public:
  Watchdog(const char* what, int seconds)
      : thread_([this, what, seconds] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!ended_changed_.wait_for(lock, std::chrono::seconds(seconds),
                                       [this] { return ended_; })) {
            std::fprintf(stderr, "%s: did not end within %d s\n", what, seconds);
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    ended_changed_.notify_one();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_changed_;
  bool ended_ = false;
  std::thread thread_;
};

// Whether posix_spawn says so when the system cannot run a file (ENOEXEC).
// Under qemu-user it cannot: the child that tries is a copy of the emulator
// rather than one sharing its memory, so its failure never reaches
// posix_spawn, which then reports success.
bool spawn_reports_exec_failures() {
  char name[] = "/tmp/length-converter-plain-XXXXXX";
  const int file = mkstemp(name);
  if (file < 0) return false;
  const bool written = write(file, "true\n", 5) == 5;
  close(file);
  chmod(name, 0700);
  char* const argv[] = {name, nullptr};
  pid_t child = 0;
  const int result = written ? posix_spawn(&child, name, nullptr, nullptr, argv, nullptr) : 0;
  if (result == 0 && written) waitpid(child, nullptr, 0);
  std::remove(name);
  return result == ENOEXEC;
}

class ExecutableOnPath : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/length-converter-path-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    create(directory_ + "/cls", 0755);
    create(directory_ + "/plain", 0644);
    ASSERT_EQ(mkdir((directory_ + "/folder").c_str(), 0755), 0);
  }
  void TearDown() override {
    std::remove((directory_ + "/cls").c_str());
    std::remove((directory_ + "/plain").c_str());
    rmdir((directory_ + "/folder").c_str());
    rmdir(directory_.c_str());
  }
  static void create(const std::string& path, mode_t mode) {
    std::ofstream(path) << "#!/bin/sh\n";
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }
  std::string directory_;
};

TEST_F(ExecutableOnPath, FindsOnlyExecutableFiles) {
  struct {
    std::string name;
    std::string search_path;
    std::optional<std::string> found;
  } cases[] = {
      {"cls", directory_, directory_ + "/cls"},
      {"cls", "/nonexistent:" + directory_ + ":/also-missing", directory_ + "/cls"},
      {"cls", "/nonexistent", std::nullopt},
      {"cls", "", std::nullopt},
      {"plain", directory_, std::nullopt},   // not executable
      {"folder", directory_, std::nullopt},  // not a file
      {"missing", directory_, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_executable(c.name, c.search_path), c.found)
        << c.name << " on \"" << c.search_path << "\"";
  }
}

TEST_F(ExecutableOnPath, TakesAnEmptyEntryAsTheCurrentDirectory) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(directory_.c_str()), 0);
  EXPECT_EQ(find_executable("cls", "/nonexistent:"), "./cls");
  EXPECT_EQ(find_executable("cls", ":/nonexistent"), "./cls");
  EXPECT_EQ(find_executable("cls", "/nonexistent"), std::nullopt);
  ASSERT_EQ(chdir(previous), 0);
}

TEST(DefaultSearchPath, ListsAbsoluteDirectoriesOnly) {
  const std::string search_path = default_search_path();
  ASSERT_FALSE(search_path.empty());
  EXPECT_EQ(search_path.find('\0'), std::string::npos);
  for (std::size_t start = 0; start <= search_path.size();) {
    const std::size_t end = std::min(search_path.find(':', start), search_path.size());
    const std::string entry = search_path.substr(start, end - start);
    EXPECT_TRUE(!entry.empty() && entry[0] == '/')
        << "entry \"" << entry << "\" of " << search_path;
    start = end + 1;
  }
}

// A cls command writes where it was run from into a file of the test's own.
class ClearCommand : public ExecutableOnPath {
 protected:
  // Makes the directory `name` in the test's directory with a cls that
  // records that name, a shell script with or without its "#!" line;
  // returns the directory.
  std::string add_cls_in(const std::string& name, bool interpreter_line = true) {
    return add_script_in(name, std::string(interpreter_line ? "#!/bin/sh\n" : "") +
                                   "printf '%s\\n' '" + name + "' >>'" + record_file() + "'\n");
  }
  // Makes the directory `name` with a cls that holds `script`.
  std::string add_script_in(const std::string& name, const std::string& script) {
    std::string folder = directory_ + "/" + name;
    if (mkdir(folder.c_str(), 0755) != 0) ADD_FAILURE() << "mkdir " << folder;
    std::ofstream(folder + "/cls") << script;
    if (chmod((folder + "/cls").c_str(), 0755) != 0) ADD_FAILURE() << "chmod " << folder;
    made_.push_back(folder);
    return folder;
  }
  // Gives each name of directory a cls, with or without its "#!" line, and
  // checks that the clear runs that file and nothing else.
  void expect_each_runs_its_own_file(bool interpreter_line) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(directory_.c_str()), 0);
    // Those that a shell would read as options are relative entries, the
    // test's directory being the working one; the others absolute.
    struct {
      std::string name;
      bool relative;
    } cases[] = {
        {"with space", false}, {"semi;colon", false}, {"$(touch substituted)", false},
        {"`touch q`", false},  {"-x", true},          {"+x", true},
        {"+o", true},          {"bin", true},
    };
    for (const auto& c : cases) {
      add_cls_in(c.name, interpreter_line);
      const std::string entry = c.relative ? c.name : directory_ + "/" + c.name;
      const ClearChoice choice = choose_clear(entry.c_str(), "xterm", false);
      ASSERT_EQ(choice.method, ClearMethod::kCommand) << "PATH=" << entry;
      EXPECT_EQ(choice.command, (c.relative ? "./" : "") + entry + "/cls") << "PATH=" << entry;
      std::ostringstream out;
      clear_screen_with(choice, out);
      EXPECT_EQ(record(), c.name + "\n") << "PATH=" << entry;
      std::remove(record_file().c_str());
    }
    EXPECT_NE(access("substituted", F_OK), 0) << "a shell read a path";
    EXPECT_NE(access("q", F_OK), 0) << "a shell read a path";
    ASSERT_EQ(chdir(previous), 0);
  }
  // Runs the clear the PATH `search_path` gives, on a stream of its own.
  static void clear_with(const std::string& search_path) {
    std::ostringstream out;
    clear_screen_with(choose_clear(search_path.c_str(), "xterm", false), out);
  }
  std::string record_file() const { return directory_ + "/record"; }
  std::string record() const {
    std::ifstream file(record_file());
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  void TearDown() override {
    for (const std::string& folder : made_) {
      std::remove((folder + "/cls").c_str());
      rmdir(folder.c_str());
    }
    std::remove(record_file().c_str());
    ExecutableOnPath::TearDown();
  }

 private:
  std::vector<std::string> made_;
};

// The file found is the file run: by its path, with no shell to search PATH
// again or to read the path as shell syntax, nor to take it for options
// where a relative PATH entry starts with "-" or "+".
TEST_F(ClearCommand, RunsTheFileFoundAndNothingElse) { expect_each_runs_its_own_file(true); }

// A script without a "#!" line, which the system does not run itself, is
// read by the shell, as execvp and system() have it; its path is still never
// parsed.
TEST_F(ClearCommand, HasTheShellReadAScriptWithoutAnInterpreterLine) {
  if (!spawn_reports_exec_failures()) {
    GTEST_SKIP() << "posix_spawn here does not report that a file cannot be run (qemu-user)";
  }
  expect_each_runs_its_own_file(false);
}

// Whatever was written before the clear is out before the command runs,
// and the command has ended when the clear returns, even where a signal
// caught without SA_RESTART interrupts the wait, or where SIGCHLD is
// ignored, so that the system reaps the command itself and the wait ends
// with ECHILD.
TEST_F(ClearCommand, FlushesFirstAndWaitsUntilTheCommandHasEnded) {
  struct {
    const char* name;
    int signal;
    const char* signal_name;
    void (*handler)(int);
  } cases[] = {
      {"SIGUSR1 caught without SA_RESTART", SIGUSR1, "USR1", [](int) {}},
      {"SIGCHLD ignored", SIGCHLD, "CHLD", SIG_IGN},
  };
  for (const auto& c : cases) {
    // Sends the signal while the program waits, then takes its time.
    const std::string sleeper =
        add_script_in(c.signal_name, std::string("#!/bin/sh\nsleep 0.1\nkill -") + c.signal_name +
                                         " $PPID\nsleep 0.2\necho cls >>'" + record_file() + "'\n");
    struct sigaction changed {};
    struct sigaction previous {};
    changed.sa_handler = c.handler;
    sigemptyset(&changed.sa_mask);
    sigaction(c.signal, &changed, &previous);
    {
      const Watchdog watchdog(c.name, 30);
      std::ofstream out(record_file(), std::ios::app);
      out << "menu\n";
      clear_screen_with(choose_clear(sleeper.c_str(), "xterm", false), out);
      out << "prompt\n";
    }
    sigaction(c.signal, &previous, nullptr);
    EXPECT_EQ(record(), "menu\ncls\nprompt\n") << c.name;
    std::remove(record_file().c_str());
  }
}

// The command gets SIGINT and SIGQUIT at their default where the caller had
// not ignored them, and every other signal as the caller left it: an
// ignored SIGHUP (nohup's) or SIGTERM stays ignored.
TEST_F(ClearCommand, ResetsOnlyTheInterruptsTheCallerDidNotIgnore) {
  if (access("/proc/self/status", R_OK) != 0) GTEST_SKIP() << "no /proc/self/status";
  const std::string folder =
      add_script_in("signals", "#!/bin/sh\nsed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status >>'" +
                                   record_file() + "'\n");
  struct {
    int signal;
    bool ignored_before;
    bool ignored_in_command;
  } cases[] = {
      {SIGINT, false, false}, {SIGQUIT, true, true},   {SIGHUP, true, true},
      {SIGTERM, true, true},  {SIGUSR2, false, false},
  };
  std::vector<struct sigaction> saved(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    struct sigaction before {};
    before.sa_handler = cases[i].ignored_before ? SIG_IGN : SIG_DFL;
    sigemptyset(&before.sa_mask);
    sigaction(cases[i].signal, &before, &saved[i]);
  }
  clear_with(folder);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    sigaction(cases[i].signal, &saved[i], nullptr);
  }
  const std::uint64_t ignored = std::stoull(record(), nullptr, 16);
  for (const auto& c : cases) {
    EXPECT_EQ((ignored >> (c.signal - 1) & 1) != 0, c.ignored_in_command)
        << strsignal(c.signal) << ", ignored before: " << c.ignored_before << "; SigIgn "
        << record();
  }
}

// As with system(), the program outlives a SIGINT (Ctrl-C) or a SIGQUIT
// that reaches it while the clear runs, the clear command gets
// the signal at its default unless the program ignored it, and the
// program's own handling is as it was afterwards.
TEST_F(ClearCommand, PassesInterruptsToTheCommandOnly) {
  struct {
    int signal;
    const char* name;
    bool ignored_before;
  } cases[] = {
      {SIGINT, "INT", false},
      {SIGQUIT, "QUIT", false},
      {SIGINT, "INT", true},
      {SIGQUIT, "QUIT", true},
  };
  for (const auto& c : cases) {
    const std::string folder = add_cls_in(std::string(c.name) + (c.ignored_before ? "-i" : ""));
    // Signals the program, then itself; "went on" only if it outlived that.
    std::ofstream(folder + "/cls") << "#!/bin/sh\nkill -" << c.name << " $PPID\nkill -" << c.name
                                   << " $$\necho went on >>'" << record_file() << "'\n";
    struct sigaction before {};
    before.sa_handler = c.ignored_before ? SIG_IGN : SIG_DFL;
    sigemptyset(&before.sa_mask);
    sigaction(c.signal, &before, nullptr);
    std::ostringstream out;
    clear_screen_with(choose_clear(folder.c_str(), "xterm", false), out);
    struct sigaction after {};
    sigaction(c.signal, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << c.name;
    EXPECT_EQ(record(), c.ignored_before ? "went on\n" : "")
        << c.name << " ignored before: " << c.ignored_before;
    std::remove(record_file().c_str());
    signal(c.signal, SIG_DFL);
  }
}

// A shell would search PATH as it finds it when the clear runs; the file
// chosen runs even when PATH now leads to another.
TEST_F(ClearCommand, RunsTheChosenFileWhateverPathHoldsWhenItRuns) {
  const std::string chosen = add_cls_in("chosen");
  const std::string other = add_cls_in("other");
  const char* const saved = std::getenv("PATH");
  const std::string saved_path = saved != nullptr ? saved : "";
  const ClearChoice choice = choose_clear(chosen.c_str(), "xterm", false);
  ASSERT_EQ(setenv("PATH", other.c_str(), 1), 0);
  std::ostringstream out;
  clear_screen_with(choice, out);
  if (saved != nullptr) setenv("PATH", saved_path.c_str(), 1);
  EXPECT_EQ(record(), "chosen\n");
}

using ChooseClearMethod = ExecutableOnPath;

TEST_F(ChooseClearMethod, PrefersTheCommandThenTheAnsiSequenceOnATerminal) {
  const char* const with_cls = directory_.c_str();
  const char* const without_cls = "/nonexistent";
  struct {
    const char* path;
    const char* term;  // nullptr: unset
    bool terminal;
    ClearMethod method;
  } cases[] = {
      {with_cls, "xterm", true, ClearMethod::kCommand},
      {with_cls, "xterm", false, ClearMethod::kCommand},
      {with_cls, "dumb", true, ClearMethod::kCommand},  // the user's own command
      {without_cls, "xterm", true, ClearMethod::kAnsiSequence},
      {without_cls, "linux", true, ClearMethod::kAnsiSequence},
      {without_cls, nullptr, true, ClearMethod::kAnsiSequence},
      {without_cls, "", true, ClearMethod::kAnsiSequence},
      {without_cls, "dumb", true, ClearMethod::kNone},  // escape codes would show as text
      {without_cls, "xterm", false, ClearMethod::kNone},
      {without_cls, nullptr, false, ClearMethod::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_clear(c.path, c.term, c.terminal).method, c.method)
        << "PATH " << c.path << ", TERM " << (c.term ? c.term : "(unset)")
        << (c.terminal ? ", a terminal" : ", not a terminal");
  }
}

// With PATH unset, a "cls" in the working directory is not found: the default
// list has no empty entry, which would stand for the working directory.
TEST_F(ChooseClearMethod, WithPathUnsetIgnoresTheWorkingDirectoryWhereNoClsIsInstalled) {
  const std::string search_path = default_search_path();
  ASSERT_FALSE(search_path.empty());
  EXPECT_NE(search_path.front(), ':') << search_path;
  EXPECT_NE(search_path.back(), ':') << search_path;
  EXPECT_EQ(search_path.find("::"), std::string::npos) << search_path;
  if (find_executable("cls", search_path)) {
    GTEST_SKIP() << "a cls command is installed on the default list " << search_path;
  }

  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(directory_.c_str()), 0);
  EXPECT_EQ(choose_clear(nullptr, "xterm", true).method, ClearMethod::kAnsiSequence);
  // An empty PATH does stand for the working directory.
  EXPECT_EQ(choose_clear("", "xterm", true).command, "./cls");
  ASSERT_EQ(chdir(previous), 0);
}
#endif

}  // namespace
}  // namespace length_converter
