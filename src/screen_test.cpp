// SPDX-License-Identifier: MIT
#include "screen.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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
  clear_screen_with(ClearMethod::kAnsiSequence, out);
  // Cursor home, erase the display, erase the scrollback, in this order.
  EXPECT_EQ(buffer.str(), "menu\x1b[H\x1b[2J\x1b[3J");
  EXPECT_EQ(buffer.flushes, 1);
}

TEST(ClearScreenWith, WritesNothingWithoutAMethod) {
  FlushCounter buffer;
  std::ostream out(&buffer);
  clear_screen_with(ClearMethod::kNone, out);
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
    bool found;
  } cases[] = {
      {"cls", directory_, true},
      {"cls", "/nonexistent:" + directory_ + ":/also-missing", true},
      {"cls", "/nonexistent", false},
      {"cls", "", false},
      {"plain", directory_, false},   // not executable
      {"folder", directory_, false},  // not a file
      {"missing", directory_, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(executable_on_path(c.name, c.search_path), c.found)
        << c.name << " on \"" << c.search_path << "\"";
  }
}

TEST_F(ExecutableOnPath, TakesAnEmptyEntryAsTheCurrentDirectory) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(directory_.c_str()), 0);
  EXPECT_TRUE(executable_on_path("cls", "/nonexistent:"));
  EXPECT_TRUE(executable_on_path("cls", ":/nonexistent"));
  EXPECT_FALSE(executable_on_path("cls", "/nonexistent"));
  ASSERT_EQ(chdir(previous), 0);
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
    EXPECT_EQ(choose_clear_method(c.path, c.term, c.terminal), c.method)
        << "PATH " << c.path << ", TERM " << (c.term ? c.term : "(unset)")
        << (c.terminal ? ", a terminal" : ", not a terminal");
  }
}

// With PATH unset, a "cls" in the working directory is not found: the default
// list has no empty entry, which would stand for the working directory.
TEST_F(ChooseClearMethod, WithPathUnsetIgnoresTheWorkingDirectory) {
  const std::string search_path = default_search_path();
  ASSERT_FALSE(search_path.empty());
  EXPECT_NE(search_path.front(), ':') << search_path;
  EXPECT_NE(search_path.back(), ':') << search_path;
  EXPECT_EQ(search_path.find("::"), std::string::npos) << search_path;
  if (executable_on_path("cls", search_path)) {
    GTEST_SKIP() << "a cls command is installed on the default list " << search_path;
  }

  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(directory_.c_str()), 0);
  EXPECT_EQ(choose_clear_method(nullptr, "xterm", true), ClearMethod::kAnsiSequence);
  // An empty PATH does stand for the working directory.
  EXPECT_EQ(choose_clear_method("", "xterm", true), ClearMethod::kCommand);
  ASSERT_EQ(chdir(previous), 0);
}
#endif

}  // namespace
}  // namespace length_converter
