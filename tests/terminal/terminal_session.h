// SPDX-License-Identifier: MIT
// The program on a pseudo-terminal, its output rendered by libvterm as a
// terminal shows it: keys are typed into the terminal, and the screen, the
// cursor and the process's state are read back, each awaited with a deadline.
#ifndef LENGTH_CONVERTER_TESTS_TERMINAL_SESSION_H_
#define LENGTH_CONVERTER_TESTS_TERMINAL_SESSION_H_

#include <sys/types.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settled_processes.h"

struct VTerm;

namespace length_converter::terminal {

// What a terminal shows: its rows, each without the erased cells at its end,
// and the cursor.
struct Screen {
  std::vector<std::string> rows;
  int cursor_row = 0;
  int cursor_column = 0;

  friend bool operator==(const Screen& a, const Screen& b) {
    return a.rows == b.rows && a.cursor_row == b.cursor_row && a.cursor_column == b.cursor_column;
  }
};

// The screen of `rows` rows after `text` (printable ASCII and "\n", its
// lines shorter than the screen is wide) is written from the top-left corner
// of an empty one: the lines from the top, the earliest scrolled away when
// there are more than `rows`, and the cursor where the text ends.
Screen screen_showing(std::string_view text, int rows);

// Shows the rows between bars, so that trailing spaces stand out, and the
// cursor; used in failure messages.
void PrintTo(const Screen& screen, std::ostream* out);

// The environment the program starts in; nothing else is passed on.
struct ProgramEnvironment {
  std::optional<std::string> path;          // PATH; nullopt: unset
  std::string term = "xterm";               // TERM
  std::string working_directory;            // the test's own when empty
  std::vector<std::string> more_variables;  // further "NAME=value" entries
};

// A change of the program's process state, as its parent sees it; or
// kWaiting when it changed no state and the session has settled (see
// TerminalSession), or kTimedOut at the deadline.
struct ProcessEvent {
  enum Kind { kExited, kKilled, kStopped, kContinued, kWaiting, kTimedOut } kind = kTimedOut;
  int value = 0;  // the exit status, or the signal that killed or stopped it
};

// Names the event and its value in failure messages.
std::ostream& operator<<(std::ostream& out, const ProcessEvent& event);

// Why a wait for the screen ended.
enum class WaitEnd {
  kDone,         // what was awaited holds
  kSettled,      // the session settled without it
  kOutputEnded,  // every process closed the terminal without it
  kDeadline,     // the deadline passed without it
};

// Names the reason in failure messages.
std::ostream& operator<<(std::ostream& out, WaitEnd end);

// Whether this machine can open a pseudo-terminal; if not, why not.
std::optional<std::string> pseudo_terminals_missing();

// One run of a program on a pseudo-terminal of 80 columns and 24 rows whose
// line discipline is set as for an interactive shell (canonical input, echo,
// signals from Ctrl-C and Ctrl-Z). The program is the foreground job of a
// session of its own, led by a small keeper process that stands in for the
// shell: the job can then be stopped, as an orphaned one could not.
//
// Every wait ends at a long deadline, or earlier once the session has
// settled: the program has written something, then no output has arrived and
// no keys have been typed for a short quiet time twice over, and meanwhile
// every process of the session slept (or stood stopped) and used no
// processor time. A wrong screen is then reported within a second, while a
// program that is slow to start or busy gets the whole deadline.
// A failure to start is reported by failure().
class TerminalSession {
 public:
  // Starts `command` (the program's path, then its arguments).
  TerminalSession(const std::vector<std::string>& command, const ProgramEnvironment& environment);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Why the program could not be started; empty when it was.
  const std::string& failure() const { return failure_; }

  // Sends `keys` as typed on the keyboard ("\r" is the Enter key).
  void type(std::string_view keys);

  // Resizes the terminal, as a window resize does: the program's terminal
  // gets the new size (and the job SIGWINCH), the rendering one as well.
  void resize(int rows, int columns);

  // Sends SIGCONT to the program, as a shell's "fg" does.
  void continue_program() const;

  // Renders what arrives until `done` holds, the session settles, the
  // output ends or the deadline passes; returns which came first.
  WaitEnd wait_until(const std::function<bool()>& done);

  // Waits for the next change of the program's state, rendering the output
  // meanwhile; kWaiting when the session settles first, kTimedOut at the
  // deadline.
  ProcessEvent wait_for_event();

  // Renders the output up to its end, when the program and whatever it
  // started have closed the terminal; returns what arrived, or nullopt at
  // the deadline.
  std::optional<std::string> rest_of_output();

  // Whether the terminal's line discipline edits the keys typed into lines
  // (canonical input), as it does until a program takes the keyboard itself.
  bool edits_lines() const;

  Screen screen() const;
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Every byte the terminal received so far, in order.
  const std::string& output() const { return output_; }

 private:
  enum class Output { kArrived, kQuiet, kEnded };
  // Reads what the terminal has received into the rendering, waiting at most
  // `timeout_ms`: whether some arrived, none did, or the output has ended.
  Output read_output(int timeout_ms);
  bool read_event(ProcessEvent& event);
  // Called after each quiet time: whether the session has settled (see the
  // class comment).
  bool settled();

  std::string failure_;
  int master_ = -1;
  int events_ = -1;  // the keeper's reports, read end
  pid_t keeper_ = -1;
  pid_t program_ = -1;
  bool program_ended_ = false;
  bool output_ended_ = false;
  int rows_ = 24;
  int columns_ = 80;
  VTerm* terminal_ = nullptr;
  std::string output_;
  SettledProcesses settled_processes_;
};

}  // namespace length_converter::terminal

#endif  // LENGTH_CONVERTER_TESTS_TERMINAL_SESSION_H_
