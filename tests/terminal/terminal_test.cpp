// SPDX-License-Identifier: MIT
// What a person sees on a terminal: the program on a pseudo-terminal of 80x24,
// keys typed as on a keyboard, each screen checked row by row with the cursor.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "screen.h"
#include "screen_texts.h"
#include "terminal_session.h"

namespace length_converter::terminal {
namespace {

using screen_texts::kContinuePrompt;
using screen_texts::kHeader;
using screen_texts::kUnderValue;
using screen_texts::kUnitMenu;
using screen_texts::kValuePrompt;

// What follows a typed value: the rule under it, the report of `lines` (each
// a label with its value, or the too-small message, and its "\n"), each after
// an empty line, then the continue prompt.
std::string report_under_value(std::initializer_list<std::string> lines) {
  std::string text = kUnderValue + kHeader;
  for (const auto& line : lines) text += "\n" + line;
  return text + kContinuePrompt;
}

// One metre (2, then 1), no metre (2, then input that is no number), and 999
// millimetres (4, then 999), whose kilometres are too few to show.
const std::string kMetreReport =
    report_under_value({TEXT_LABEL_KILOMETRES "0.001\n", TEXT_LABEL_CENTIMETRES "100\n",
                        TEXT_LABEL_MILLIMETRES "1000\n"});
const std::string kNoMetreReport = report_under_value(
    {TEXT_LABEL_KILOMETRES "0\n", TEXT_LABEL_CENTIMETRES "0\n", TEXT_LABEL_MILLIMETRES "0\n"});
const std::string k999MillimetreReport = report_under_value(
    {TEXT_LABEL_CENTIMETRES "99.9\n", TEXT_LABEL_METRES "0.999\n", TEXT_TOO_SMALL});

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
const std::string kMetreDialogueWithAnsiClear = kAnsiClear + as_sent(kUnitMenu) + "2\r\n" +
                                                kAnsiClear + as_sent(kValuePrompt) + "1\r\n" +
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
  ProgramEnvironment without_cls() const { return {no_cls_.path(), "xterm", "", {}}; }

  TemporaryDirectory no_cls_;
};

// How a terminal shows the spaces that end a row: as the written cells they
// are, or not at all where Wine's console draws each space by erasing its
// cell (which looks the same).
enum class EndingSpaces { kWritten, kErased };

// Waits for the screen to show `text` from its top-left corner, the rest of
// it empty and the cursor where the text ends, and checks that it does.
void expect_screen(TerminalSession& session, const std::string& text,
                   EndingSpaces spaces = EndingSpaces::kWritten) {
  Screen expected = screen_showing(text, session.rows());
  if (spaces == EndingSpaces::kErased) {
    for (auto& row : expected.rows) row.erase(row.find_last_not_of(' ') + 1);
  }
  const WaitEnd end = session.wait_until([&] { return session.screen() == expected; });
  EXPECT_EQ(session.screen(), expected) << "The wait for it ended: " << end;
}

// Checks that the program exits with status 0 and writes nothing more.
void expect_exit_without_output(TerminalSession& session) {
  const ProcessEvent event = session.wait_for_event();
  EXPECT_EQ(event.kind, ProcessEvent::kExited) << event;
  EXPECT_EQ(event.value, 0) << event;
  EXPECT_EQ(session.rest_of_output(), std::string());
}

// From the menu on, two passes with a clear before each screen, as the
// person at the terminal sees them: one metre, the typed answers under their
// prompts; then 999 millimetres typed ahead at the menu, the value taken from
// the same line, so that no answer shows under the cleared value prompt; and
// the end.
void expect_two_cleared_passes(TerminalSession& session,
                               EndingSpaces spaces = EndingSpaces::kWritten) {
  expect_screen(session, kUnitMenu, spaces);
  session.type("2\r");
  expect_screen(session, kValuePrompt, spaces);
  session.type("1\r");
  expect_screen(session, kValuePrompt + "1\n" + kMetreReport, spaces);
  session.type("1\r");
  expect_screen(session, kUnitMenu, spaces);
  session.type("4 999\r");
  expect_screen(session, kValuePrompt + k999MillimetreReport, spaces);
  session.type("2\r");
  expect_screen(session, kValuePrompt + k999MillimetreReport + "2\n", spaces);
  expect_exit_without_output(session);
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
  std::string shown = clear_text + kUnitMenu;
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
  TerminalSession session({LENGTH_CONVERTER_PROGRAM}, without_cls());
  ASSERT_EQ(session.failure(), "");
  // The menu at the top of an empty screen, the cursor on the row under it.
  expect_screen(session, kUnitMenu);
  expect_metre_conversion_with_ansi_clear(session);
}

TEST_F(OnATerminal, EndsAtCtrlDAtEachPrompt) {
  struct Step {
    const char* keys;
    std::string screen;
  };
  const std::vector<Step> menu = {{"", kUnitMenu}};
  const std::vector<Step> value_prompt = {{"", kUnitMenu}, {"2\r", kValuePrompt}};
  const std::vector<Step> continue_prompt = {
      {"", kUnitMenu}, {"2\r", kValuePrompt}, {"1\r", kValuePrompt + "1\n" + kMetreReport}};
  for (const auto& steps : {menu, value_prompt, continue_prompt}) {
    SCOPED_TRACE("Ctrl-D at the screen:\n" + steps.back().screen);
    TerminalSession session({LENGTH_CONVERTER_PROGRAM}, without_cls());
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

TEST_F(OnATerminal, ClearsForTheNextPassAndForTypedAheadInput) {
  TerminalSession session({LENGTH_CONVERTER_PROGRAM}, without_cls());
  ASSERT_EQ(session.failure(), "");
  expect_two_cleared_passes(session);
}

// Ctrl-D after "1e" sends what is typed, and a second Ctrl-D is the end of
// input. The number, cut after its exponent mark, is no number: the report
// for 0, then the end, with nothing more read from the terminal.
TEST_F(OnATerminal, EndsAtCtrlDTwiceAfterAnExponentMark) {
  TerminalSession session({LENGTH_CONVERTER_PROGRAM}, without_cls());
  ASSERT_EQ(session.failure(), "");
  expect_screen(session, kUnitMenu);
  session.type("2\r");
  expect_screen(session, kValuePrompt);
  session.type("1e");
  expect_screen(session, kValuePrompt + "1e");
  session.type("\x04");
  session.type("\x04");
  expect_screen(session, kValuePrompt + "1e" + kNoMetreReport);
  expect_exit_without_output(session);
}

TEST_F(OnATerminal, ResumesAtTheSamePromptAfterCtrlZAndContinuing) {
  TerminalSession session({LENGTH_CONVERTER_PROGRAM}, without_cls());
  ASSERT_EQ(session.failure(), "");
  expect_screen(session, kUnitMenu);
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
  TerminalSession session({LENGTH_CONVERTER_PROGRAM}, without_cls());
  ASSERT_EQ(session.failure(), "");
  expect_screen(session, kUnitMenu);
  session.resize(30, 100);
  EXPECT_EQ(session.screen(), screen_showing(kUnitMenu, 30));
  expect_metre_conversion_with_ansi_clear(session);
}

// A cls command on PATH is run in place of the ANSI clear. The stub writes
// a line of its own, so the screens follow one another under it.
TEST_F(OnATerminal, RunsAClsCommandOnPathInsteadOfTheAnsiClear) {
  TerminalSession session({LENGTH_CONVERTER_PROGRAM}, {STUB_CLEAR_PATH, "xterm", "", {}});
  ASSERT_EQ(session.failure(), "");
  expect_metre_conversion_without_escapes(session, "<clear>\n");
}

// A terminal that shows escape codes as text, as an editor's shell buffer.
TEST_F(OnATerminal, WritesNoEscapeSequenceToADumbTerminal) {
  ProgramEnvironment environment = without_cls();
  environment.term = "dumb";
  TerminalSession session({LENGTH_CONVERTER_PROGRAM}, environment);
  ASSERT_EQ(session.failure(), "");
  expect_metre_conversion_without_escapes(session, "");
}

// Whether a directory of the system's default command list holds a cls, as
// the program decides it.
bool cls_on_default_path() {
  return length_converter::find_executable("cls", length_converter::default_search_path())
      .has_value();
}

// With PATH unset, the system's default list (confstr's _CS_PATH) is searched
// for cls; it has no empty entry, so a cls in the working directory is not run.
TEST_F(OnATerminal, RunsNothingFromTheWorkingDirectoryWithPathUnsetWhereNoClsIsInstalled) {
  if (cls_on_default_path()) GTEST_SKIP() << "a cls command is on the default list";
  TemporaryDirectory working_directory;
  ASSERT_TRUE(working_directory.add_script("cls", "echo cls from the working directory\n"));
  TerminalSession session({LENGTH_CONVERTER_PROGRAM},
                          {std::nullopt, "xterm", working_directory.path(), {}});
  ASSERT_EQ(session.failure(), "");
  expect_screen(session, kUnitMenu);
  expect_metre_conversion_with_ansi_clear(session);
}

// The Windows build under Wine, on the same pseudo-terminal: Wine's console
// draws its window there. Run when LENGTH_CONVERTER_WINDOWS_PROGRAM names the
// .exe (build/mingw/length-converter.exe); Wine works in WINEPREFIX, or in
// cmake/wine-run.sh's own prefix.
class OnAWindowsConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* const program = getenv("LENGTH_CONVERTER_WINDOWS_PROGRAM");
    if (program == nullptr || program[0] == '\0') {
      GTEST_SKIP() << "no Windows build named: LENGTH_CONVERTER_WINDOWS_PROGRAM="
                      "build/mingw/length-converter.exe runs it under Wine";
    }
    if (const auto missing = pseudo_terminals_missing()) GTEST_SKIP() << *missing;
    // The prefix made (which takes seconds the first time) and Wine's
    // server started outside the terminal's session, before the clock of
    // the first screen runs.
    ASSERT_EQ(prepare_wine(), 0) << WINE_RUN " --prepare failed";
    command_ = {WINE_RUN, program};
  }

  // Runs wine-run.sh --prepare with the test's environment and streams; its
  // exit status, or -1 when it cannot be started or does not exit.
  static int prepare_wine() {
    std::string script = WINE_RUN, option = "--prepare";
    char* const argv[] = {script.data(), option.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  // What Wine needs of the test's environment: the commands on PATH, and
  // where its prefix is.
  static ProgramEnvironment wine_environment() {
    ProgramEnvironment environment;
    environment.path = getenv("PATH") != nullptr ? getenv("PATH") : "/usr/bin:/bin";
    for (const char* name : {"HOME", "WINEPREFIX", "XDG_CACHE_HOME"}) {
      if (const char* const value = getenv(name)) {
        environment.more_variables.push_back(std::string(name) + "=" + value);
      }
    }
    return environment;
  }

  std::vector<std::string> command_;
};

TEST_F(OnAWindowsConsole, ClearsForTheNextPassAndForTypedAheadInput) {
  TerminalSession session(command_, wine_environment());
  ASSERT_EQ(session.failure(), "");
  // Wine's console reads the keyboard key by key once it has switched the
  // terminal out of line editing, as it draws the first screen; keys typed
  // before would be edited into a line by the terminal.
  ASSERT_EQ(session.wait_until([&] { return !session.edits_lines(); }), WaitEnd::kDone)
      << "Wine's console did not take the keyboard";
  expect_two_cleared_passes(session, EndingSpaces::kErased);
}

}  // namespace
}  // namespace length_converter::terminal
