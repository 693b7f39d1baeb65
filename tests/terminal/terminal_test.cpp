// SPDX-License-Identifier: MIT
// What a person sees on a terminal: the program on a pseudo-terminal of 80x24,
// keys typed as on a keyboard, each screen checked row by row with the cursor.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "terminal_session.h"

namespace length_converter::terminal {
namespace {

const std::string kMenu =
    "============================\n"
    "Wybierz jednostke\n"
    "-----------------------------\n"
    " 1  - kilometry\n"
    " 2  - metry\n"
    " 3  - centymetry\n"
    " 4  - milimetry\n"
    "-----------------------------\n";
const std::string kValuePrompt =
    "============================\n"
    "podaj liczbe\n";
// The rule under the typed value, the report of one metre, the continue prompt.
const std::string kMetreReport =
    "-----------------------------\n"
    "Jednostki \n"
    "\n"
    "kilometry:0.001\n"
    "\n"
    "centymetry:100\n"
    "\n"
    "milimetry:1000\n"
    "-----------------------------\n"
    "1 - ide dalej\n"
    "2 - koniec\n";

// What an xterm's clear writes: cursor home, erase display, erase scrollback.
const std::string kAnsiClear = "\x1b[H\x1b[2J\x1b[3J";

// The text as the terminal receives it: its output processing sends "\r\n"
// for each "\n".
std::string as_sent(const std::string& text) {
  std::string sent;
  for (const char c : text) {
    if (c == '\n') sent += '\r';
    sent += c;
  }
  return sent;
}

// Every byte of one metre converted with the ANSI clear, typed answers
// echoed by the terminal included: 2 (metres), 1, 2 (end).
const std::string kMetreDialogueWithAnsiClear = kAnsiClear + as_sent(kMenu) + "2\r\n" + kAnsiClear +
                                                as_sent(kValuePrompt) + "1\r\n" +
                                                as_sent(kMetreReport) + "2\r\n";

// A directory for the program's PATH or working directory, removed with
// whatever is in it.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    char pattern[] = "/tmp/length-converter-terminal-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~TemporaryDirectory() {
    for (const auto& file : files_) std::remove(file.c_str());
    if (!path_.empty()) rmdir(path_.c_str());
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::string& path() const { return path_; }

  // Adds an executable shell script.
  bool add_script(const std::string& name, const std::string& body) {
    const std::string file = path_ + "/" + name;
    files_.push_back(file);
    std::ofstream(file) << "#!/bin/sh\n" << body;
    return chmod(file.c_str(), 0755) == 0;
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

class OnATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto missing = pseudo_terminals_missing()) GTEST_SKIP() << *missing;
    ASSERT_FALSE(no_cls_.path().empty()) << "no temporary directory";
  }

  // A PATH on which there is no cls command.
  ProgramEnvironment without_cls() const { return {no_cls_.path(), "xterm", ""}; }

  TemporaryDirectory no_cls_;
};

// Waits for the screen to show `text` from its top-left corner, the rest of
// it empty and the cursor where the text ends, and checks that it does.
void expect_screen(TerminalSession& session, const std::string& text) {
  const Screen expected = screen_showing(text, session.rows());
  session.wait_until([&] { return session.screen() == expected; });
  EXPECT_EQ(session.screen(), expected);
}

// Checks that the program exits with status 0 and writes nothing more.
void expect_exit_without_output(TerminalSession& session) {
  const ProcessEvent event = session.wait_for_event();
  EXPECT_EQ(event.kind, ProcessEvent::kExited) << "signal or timeout, value " << event.value;
  EXPECT_EQ(event.value, 0);
  EXPECT_EQ(session.rest_of_output(), "");
}

// From the menu on, converts one metre, 2 (metres), 1, and ends, 2, with no
// cls command on PATH: the ANSI clear empties the screen before each menu and
// value prompt. Checks each screen, the exit and every byte received.
void expect_metre_conversion_with_ansi_clear(TerminalSession& session) {
  // Cleared, the value prompt at the top, nothing left of the menu.
  session.type("2\r");
  expect_screen(session, kValuePrompt);
  // The typed 1 under the prompt, then the rule, the report, the continue prompt.
  session.type("1\r");
  expect_screen(session, kValuePrompt + "1\n" + kMetreReport);
  session.type("2\r");
  expect_screen(session, kValuePrompt + "1\n" + kMetreReport + "2\n");
  expect_exit_without_output(session);
  EXPECT_EQ(session.output(), kMetreDialogueWithAnsiClear);
}

// The same where no screen is cleared by an escape sequence, so the screens
// follow one another: `clear_text` is what a clear writes instead.
void expect_metre_conversion_without_escapes(TerminalSession& session,
                                             const std::string& clear_text) {
  std::string shown = clear_text + kMenu;
  expect_screen(session, shown);
  session.type("2\r");
  shown += "2\n" + clear_text + kValuePrompt;
  expect_screen(session, shown);
  session.type("1\r");
  shown += "1\n" + kMetreReport;
  expect_screen(session, shown);
  session.type("2\r");
  shown += "2\n";
  expect_screen(session, shown);  // the first rows scrolled away
  expect_exit_without_output(session);
  EXPECT_EQ(session.output(), as_sent(shown));
  EXPECT_EQ(session.output().find('\x1b'), std::string::npos) << "an escape sequence was written";
}

TEST_F(OnATerminal, ShowsEachScreenAtTheTop) {
  TerminalSession session(LENGTH_CONVERTER_PROGRAM, without_cls());
  ASSERT_EQ(session.failure(), "");
  // The menu at the top of an empty screen, the cursor on the row under it.
  expect_screen(session, kMenu);
  expect_metre_conversion_with_ansi_clear(session);
}

TEST_F(OnATerminal, EndsAtCtrlDAtEachPrompt) {
  struct Step {
    const char* keys;
    std::string screen;
  };
  const std::vector<Step> menu = {{"", kMenu}};
  const std::vector<Step> value_prompt = {{"", kMenu}, {"2\r", kValuePrompt}};
  const std::vector<Step> continue_prompt = {
      {"", kMenu}, {"2\r", kValuePrompt}, {"1\r", kValuePrompt + "1\n" + kMetreReport}};
  for (const auto& steps : {menu, value_prompt, continue_prompt}) {
    SCOPED_TRACE("Ctrl-D at the screen:\n" + steps.back().screen);
    TerminalSession session(LENGTH_CONVERTER_PROGRAM, without_cls());
    ASSERT_EQ(session.failure(), "");
    for (const auto& step : steps) {
      session.type(step.keys);
      expect_screen(session, step.screen);
    }
    session.type("\x04");
    expect_exit_without_output(session);
    EXPECT_EQ(session.screen(), screen_showing(steps.back().screen, session.rows()));
  }
}

TEST_F(OnATerminal, ResumesAtTheSamePromptAfterCtrlZAndContinuing) {
  TerminalSession session(LENGTH_CONVERTER_PROGRAM, without_cls());
  ASSERT_EQ(session.failure(), "");
  expect_screen(session, kMenu);
  session.type("2\r");
  expect_screen(session, kValuePrompt);
  session.type("\x1a");
  const ProcessEvent stopped = session.wait_for_event();
  EXPECT_EQ(stopped.kind, ProcessEvent::kStopped);
  EXPECT_EQ(stopped.value, SIGTSTP);
  expect_screen(session, kValuePrompt + "^Z");  // the terminal's echo

  session.continue_program();
  EXPECT_EQ(session.wait_for_event().kind, ProcessEvent::kContinued);
  session.type("1\r");
  expect_screen(session, kValuePrompt + "^Z1\n" + kMetreReport);
  session.type("2\r");
  expect_screen(session, kValuePrompt + "^Z1\n" + kMetreReport + "2\n");
  expect_exit_without_output(session);
}

TEST_F(OnATerminal, IgnoresAWindowResize) {
  TerminalSession session(LENGTH_CONVERTER_PROGRAM, without_cls());
  ASSERT_EQ(session.failure(), "");
  expect_screen(session, kMenu);
  session.resize(30, 100);
  EXPECT_EQ(session.screen(), screen_showing(kMenu, 30));
  expect_metre_conversion_with_ansi_clear(session);
}

// A cls command on PATH is run in place of the ANSI clear. The stub writes
// a line of its own, so the screens follow one another under it.
TEST_F(OnATerminal, RunsAClsCommandOnPathInsteadOfTheAnsiClear) {
  TerminalSession session(LENGTH_CONVERTER_PROGRAM, {STUB_CLEAR_PATH, "xterm", ""});
  ASSERT_EQ(session.failure(), "");
  expect_metre_conversion_without_escapes(session, "<clear>\n");
}

// A terminal that shows escape codes as text, as an editor's shell buffer.
TEST_F(OnATerminal, WritesNoEscapeSequenceToADumbTerminal) {
  ProgramEnvironment environment = without_cls();
  environment.term = "dumb";
  TerminalSession session(LENGTH_CONVERTER_PROGRAM, environment);
  ASSERT_EQ(session.failure(), "");
  expect_metre_conversion_without_escapes(session, "");
}

// Whether a directory of the shell's default command list holds a cls.
bool cls_on_default_path() {
  std::string list(confstr(_CS_PATH, nullptr, 0), '\0');
  confstr(_CS_PATH, list.data(), list.size());
  list.resize(list.find('\0'));
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t end = std::min(list.find(':', start), list.size());
    if (access((list.substr(start, end - start) + "/cls").c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// With PATH unset, the shell's default list is searched for cls; it has no
// empty entry, so a cls in the working directory is not run.
TEST_F(OnATerminal, RunsNothingFromTheWorkingDirectoryWithPathUnset) {
  if (cls_on_default_path()) GTEST_SKIP() << "a cls command is on the default list";
  TemporaryDirectory working_directory;
  ASSERT_TRUE(working_directory.add_script("cls", "echo cls from the working directory\n"));
  TerminalSession session(LENGTH_CONVERTER_PROGRAM,
                          {std::nullopt, "xterm", working_directory.path()});
  ASSERT_EQ(session.failure(), "");
  expect_screen(session, kMenu);
  expect_metre_conversion_with_ansi_clear(session);
}

}  // namespace
}  // namespace length_converter::terminal
