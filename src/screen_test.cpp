// SPDX-License-Identifier: MIT
#include "screen.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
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
  // records that name; returns the directory.
  std::string add_cls_in(const std::string& name) {
    std::string folder = directory_ + "/" + name;
    if (mkdir(folder.c_str(), 0755) != 0) ADD_FAILURE() << "mkdir " << folder;
    std::ofstream(folder + "/cls")
        << "#!/bin/sh\nprintf '%s\\n' '" << name << "' >>'" << record_file() << "'\n";
    if (chmod((folder + "/cls").c_str(), 0755) != 0) ADD_FAILURE() << "chmod " << folder;
    made_.push_back(folder);
    return folder;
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
// again or to read the path as shell syntax.
TEST_F(ClearCommand, RunsTheFileFoundAndNothingElse) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(directory_.c_str()), 0);
  for (const std::string name : {"with space", "semi;colon", "$(touch substituted)", "`touch q`"}) {
    const std::string folder = add_cls_in(name);
    const ClearChoice choice = choose_clear(folder.c_str(), "xterm", false);
    ASSERT_EQ(choice.method, ClearMethod::kCommand) << name;
    EXPECT_EQ(choice.command, folder + "/cls");
    std::ostringstream out;
    clear_screen_with(choice, out);
    EXPECT_EQ(record(), name + "\n");
    std::remove(record_file().c_str());
  }
  EXPECT_NE(access("substituted", F_OK), 0) << "a shell read a path";
  EXPECT_NE(access("q", F_OK), 0) << "a shell read a path";
  ASSERT_EQ(chdir(previous), 0);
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
