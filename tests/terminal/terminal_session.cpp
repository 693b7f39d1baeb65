// SPDX-License-Identifier: MIT
#include "terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace length_converter::terminal {
namespace {

// Generous: every wait normally ends within milliseconds, on its event, or
// within a few seconds when Wine starts.
constexpr std::chrono::seconds kDeadline{10};

// What the keeper reports through its pipe: a code and a value.
enum ReportCode : int { kStarted = 1, kExitedCode, kKilledCode, kStoppedCode, kContinuedCode };

// Reads errno, so it must run before another call can change it.
std::string system_error(const char* call) { return std::string(call) + ": " + strerror(errno); }

// Both numbers go out in one write, far below the size up to which pipe writes are atomic, so the
// reader gets a whole record or none.
void report(int pipe, int code, int value) {
  const int record[2] = {code, value};
  (void)!write(pipe, record, sizeof record);
}

// The keeper, in the child after fork: leads a new session whose controlling
// terminal is the pseudo-terminal, starts the program as its foreground job
// and reports each change of the job's state. Only async-signal-safe calls.
[[noreturn]] void run_keeper(const char* terminal_name, int report_pipe, char* const argv[],
                             char* const envp[], const char* working_directory,
                             std::initializer_list<int> inherited) {
  // The keeper does not call execve itself, so close-on-exec would not close these. A terminal
  // descriptor left open here would keep the master from reporting the end of output while the
  // keeper lives.
  for (const int descriptor : inherited) close(descriptor);
  // Makes the keeper's process ID the session ID, which the settled check looks for, and leaves
  // the session without a controlling terminal, as TIOCSCTTY requires. An exit before kStarted is
  // reported closes the pipe, which the constructor takes as a failed start.
  if (setsid() < 0) _exit(120);
  const int terminal = open(terminal_name, O_RDWR);
  if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(121);
  const pid_t program = fork();
  if (program < 0) _exit(122);
  if (program == 0) {
    // A process group of its own lets the terminal's job control stop and signal the program
    // without touching the keeper, which has to stay awake to report it.
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);  // tcsetpgrp from a background group
    tcsetpgrp(terminal, getpid());
    // Ignored signals and the blocked mask survive execve, so whatever the test runner had set
    // would otherwise reach the program; SIGTTOU was ignored just above.
    for (const int signal_number :
         {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT, SIGHUP, SIGPIPE, SIGCHLD, SIGWINCH}) {
      signal(signal_number, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(terminal, STDIN_FILENO);
    dup2(terminal, STDOUT_FILENO);
    dup2(terminal, STDERR_FILENO);
    // The terminal may itself have been opened as descriptor 0, 1 or 2, and must then stay open.
    if (terminal > STDERR_FILENO) close(terminal);
    // An empty directory means staying in the current one. A relative argv[0] is looked up from
    // the new directory, since the change comes first.
    if (working_directory[0] != '\0' && chdir(working_directory) != 0) _exit(126);
    execve(argv[0], argv, envp);
    // Reached when execve fails; the session then sees an ordinary exit with status 127.
    _exit(127);
  }
  setpgid(program, program);  // as the child does, whichever runs first
  // From here the program and its children hold the terminal, so the master's reads fail once they
  // are gone.
  close(terminal);
  // Tells that the fork worked, not that execve did. It goes out before the first waitpid, so it
  // precedes every other report.
  report(report_pipe, kStarted, program);
  for (;;) {
    int status = 0;
    // The two flags make waitpid return for stops and continuations too, not just for the
    // program's end.
    if (waitpid(program, &status, WUNTRACED | WCONTINUED) != program) {
      if (errno == EINTR) continue;
      _exit(123);
    }
    if (WIFEXITED(status)) {
      report(report_pipe, kExitedCode, WEXITSTATUS(status));
      _exit(0);
    }
    if (WIFSIGNALED(status)) {
      report(report_pipe, kKilledCode, WTERMSIG(status));
      _exit(0);
    }
    if (WIFSTOPPED(status)) report(report_pipe, kStoppedCode, WSTOPSIG(status));
    if (WIFCONTINUED(status)) report(report_pipe, kContinuedCode, 0);
  }
}

// The line discipline of an interactive shell's terminal.
void set_interactive_modes(int terminal) {
  termios modes{};
  if (tcgetattr(terminal, &modes) != 0) return;
  // Enter, typed as a carriage return, reaches the program as a newline, and each newline written
  // comes back from the master as "\r\n".
  modes.c_iflag |= ICRNL;
  modes.c_oflag |= OPOST | ONLCR;
  // Input is handed over line by line and echoed, so typed keys turn up in the collected output as
  // well. ISIG turns keys such as Ctrl-C and Ctrl-Z into signals for the foreground group.
  modes.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ISIG | IEXTEN;
  tcsetattr(terminal, TCSANOW, &modes);
}

// The strings' characters, then a null pointer, as execve takes them.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  // The pointers lead into `strings`, which must outlive them unchanged.
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (auto& string : strings) pointers.push_back(string.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ProcessEvent& event) {
  switch (event.kind) {
    case ProcessEvent::kExited:
      return out << "exited with status " << event.value;
    case ProcessEvent::kKilled:
      return out << "killed by signal " << event.value;
    case ProcessEvent::kStopped:
      return out << "stopped by signal " << event.value;
    case ProcessEvent::kContinued:
      return out << "continued";
    case ProcessEvent::kWaiting:
      return out << "still running, waiting with its output stopped";
    case ProcessEvent::kTimedOut:
      return out << "no change before the deadline";
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, WaitEnd end) {
  switch (end) {
    case WaitEnd::kDone:
      return out << "done";
    case WaitEnd::kSettled:
      return out << "the output stopped, the program waiting";
    case WaitEnd::kOutputEnded:
      return out << "the output ended";
    case WaitEnd::kDeadline:
      return out << "the deadline passed";
  }
  return out;
}

// Lays text out as a terminal of `rows` rows, at least 1, would, without wrapping long lines.
// "a\nb\n" gives the rows "a", "b" and an empty one, with the cursor at row 2, column 0.
Screen screen_showing(std::string_view text, int rows) {
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  const auto shown = static_cast<std::size_t>(rows);
  // Scrolls: of 30 lines on 24 rows the first 6 are dropped.
  if (lines.size() > shown) lines.erase(lines.begin(), lines.end() - rows);
  Screen screen;
  screen.cursor_row = static_cast<int>(lines.size()) - 1;
  screen.cursor_column = static_cast<int>(lines.back().size());
  screen.rows = std::move(lines);
  screen.rows.resize(shown);
  return screen;
}

// GoogleTest calls this to print a screen in a failed expectation; the bars make trailing spaces
// visible.
void PrintTo(const Screen& screen, std::ostream* out) {
  *out << "cursor at row " << screen.cursor_row << ", column " << screen.cursor_column << "\n";
  for (std::size_t row = 0; row < screen.rows.size(); ++row) {
    *out << (row < 10 ? " " : "") << row << " |" << screen.rows[row] << "|\n";
  }
}

// Tries the first steps of starting a session and returns the reason they fail, or nullopt when
// they work.
std::optional<std::string> pseudo_terminals_missing() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0)
    return "no pseudo-terminals on this machine (" + system_error("posix_openpt") + ")";
  std::optional<std::string> missing;
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr) {
    missing = "pseudo-terminals cannot be used (" + system_error("grantpt/unlockpt") + ")";
  }
  close(master);
  return missing;
}

TerminalSession::TerminalSession(const std::vector<std::string>& command,
                                 const ProgramEnvironment& environment) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) {
    failure_ = system_error("posix_openpt");
    return;
  }
  const char* name = grantpt(master_) == 0 && unlockpt(master_) == 0 ? ptsname(master_) : nullptr;
  if (name == nullptr) {
    failure_ = system_error("grantpt/unlockpt/ptsname");
    return;
  }
  // Copied, because ptsname returns a buffer that a later call may overwrite.
  const std::string terminal_name = name;
  const winsize size{static_cast<unsigned short>(rows_), static_cast<unsigned short>(columns_), 0,
                     0};
  ioctl(master_, TIOCSWINSZ, &size);
  // Held open until the keeper has opened it: before that, and once every
  // process has closed it, reading the master fails.
  const int held_terminal = open(terminal_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (held_terminal < 0) {
    failure_ = "open " + terminal_name + ": " + strerror(errno);
    return;
  }
  // The modes belong to the terminal, not to this descriptor, so the program finds them when it
  // starts.
  set_interactive_modes(held_terminal);

  // The environment is built from nothing, so no variable of the test runner leaks into the
  // program; PATH is there only when given.
  std::vector<std::string> variables = {"TERM=" + environment.term};
  if (environment.path) variables.push_back("PATH=" + *environment.path);
  variables.insert(variables.end(), environment.more_variables.begin(),
                   environment.more_variables.end());
  std::vector<char*> envp = pointers_to(variables);
  std::vector<std::string> arguments = command;
  std::vector<char*> argv = pointers_to(arguments);
  if (arguments.empty()) {
    failure_ = "no program to start";
    return;
  }

  int reports[2];
  // Close-on-exec keeps the program from holding the write end, so the pipe ends when the keeper
  // does.
  if (pipe2(reports, O_CLOEXEC) != 0) {
    failure_ = system_error("pipe2");
    close(held_terminal);
    return;
  }
  // Strings and pointer arrays are ready before the fork, because the child must not allocate
  // memory.
  keeper_ = fork();
  if (keeper_ == 0) {
    run_keeper(terminal_name.c_str(), reports[1], argv.data(), envp.data(),
               environment.working_directory.c_str(), {master_, held_terminal, reports[0]});
  }
  // With this copy open, a dead keeper would not show as the end of the pipe.
  close(reports[1]);
  events_ = reports[0];
  if (keeper_ < 0) {
    failure_ = system_error("fork");
    close(held_terminal);
    return;
  }
  settled_processes_.watch(keeper_);

  terminal_ = vterm_new(rows_, columns_);
  vterm_set_utf8(terminal_, 1);
  vterm_screen_reset(vterm_obtain_screen(terminal_), 1);

  int record[2] = {0, 0};
  pollfd ready{events_, POLLIN, 0};
  // poll also returns 1 when the keeper has died, but the read then gets 0 bytes and the start
  // counts as failed.
  if (poll(&ready, 1, Deadline(kDeadline).remaining_ms()) == 1 &&
      read(events_, record, sizeof record) == static_cast<ssize_t>(sizeof record) &&
      record[0] == kStarted) {
    program_ = record[1];
  } else {
    failure_ = "the keeper process did not start the program";
  }
  // The program's process had the terminal open before kStarted was sent, so the hold is no longer
  // needed. Kept, it would hide the end of output.
  close(held_terminal);
}

TerminalSession::~TerminalSession() {
  if (keeper_ > 0) {
    if (!program_ended_) {
      // The check matters: kill with 0 or -1 would signal the caller's own group or every process
      // it may.
      if (program_ > 0) kill(program_, SIGKILL);
      kill(keeper_, SIGKILL);
    }
    // Reaps the keeper, which was killed above or exits by itself after reporting the program's
    // end.
    waitpid(keeper_, nullptr, 0);
  }
  if (terminal_ != nullptr) vterm_free(terminal_);
  if (events_ >= 0) close(events_);
  if (master_ >= 0) close(master_);
}

void TerminalSession::type(std::string_view keys) {
  settled_processes_.reset();
  while (!keys.empty()) {
    // The terminal may take part of the keys, so the loop sends the rest; any error but an
    // interruption drops what is left.
    const ssize_t written = write(master_, keys.data(), keys.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    keys.remove_prefix(static_cast<std::size_t>(written));
  }
}

void TerminalSession::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  const winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  // A changed size makes the kernel send SIGWINCH to the foreground group. The emulator has to
  // follow, since screen() reads its cells by rows_ and columns_.
  ioctl(master_, TIOCSWINSZ, &size);
  vterm_set_size(terminal_, rows, columns);
}

void TerminalSession::continue_program() const {
  if (program_ > 0 && !program_ended_) kill(program_, SIGCONT);
}

// Takes in at most one chunk. kArrived can also mean an interrupted call with nothing read, so
// callers loop and test their own condition.
TerminalSession::Output TerminalSession::read_output(int timeout_ms) {
  if (output_ended_) return Output::kEnded;
  pollfd ready{master_, POLLIN, 0};
  const int polled = poll(&ready, 1, timeout_ms);
  if (polled == 0) return Output::kQuiet;
  if (polled < 0 && errno == EINTR) return Output::kArrived;  // look again
  char chunk[4096];
  const ssize_t got = polled > 0 ? read(master_, chunk, sizeof chunk) : -1;
  if (got < 0 && errno == EINTR) return Output::kArrived;
  if (got <= 0) {
    // EIO: no process has the terminal open any more.
    output_ended_ = true;
    return Output::kEnded;
  }
  // The raw bytes are kept for text comparisons and also fed to the emulator, which turns them
  // into the screen.
  output_.append(chunk, static_cast<std::size_t>(got));
  vterm_input_write(terminal_, chunk, static_cast<std::size_t>(got));
  settled_processes_.reset();
  return Output::kArrived;
}

bool TerminalSession::settled() {
  // Before the first output a program may still be starting (Wine's
  // processes wait for one another), so only the deadline ends that wait.
  return settled_processes_.settled() && !output_.empty();
}

// Tests `done` after each chunk or quiet spell. Settling takes two matching looks, so a program
// that falls silent ends the wait after about 600 ms instead of the full 10 seconds.
WaitEnd TerminalSession::wait_until(const std::function<bool()>& done) {
  const Deadline deadline(kDeadline);
  for (;;) {
    if (done()) return WaitEnd::kDone;
    const int remaining = deadline.remaining_ms();
    if (remaining == 0) return WaitEnd::kDeadline;
    switch (read_output(std::min(remaining, kQuietMs))) {
      case Output::kEnded:
        // Tested again because the read has just set output_ended_, the very condition
        // rest_of_output waits for.
        return done() ? WaitEnd::kDone : WaitEnd::kOutputEnded;
      case Output::kQuiet:
        if (settled()) return done() ? WaitEnd::kDone : WaitEnd::kSettled;
        break;
      case Output::kArrived:
        break;
    }
  }
}

bool TerminalSession::read_event(ProcessEvent& event) {
  int record[2] = {0, 0};
  // Blocks until a record comes, so call it once poll has reported the pipe ready. At the pipe's
  // end it reads 0 bytes and returns false.
  if (read(events_, record, sizeof record) != static_cast<ssize_t>(sizeof record)) return false;
  event.value = record[1];
  switch (record[0]) {
    case kExitedCode:
      event.kind = ProcessEvent::kExited;
      program_ended_ = true;
      break;
    case kKilledCode:
      event.kind = ProcessEvent::kKilled;
      program_ended_ = true;
      break;
    case kStoppedCode:
      event.kind = ProcessEvent::kStopped;
      break;
    case kContinuedCode:
      event.kind = ProcessEvent::kContinued;
      break;
    default:
      return false;
  }
  return true;
}

ProcessEvent TerminalSession::wait_for_event() {
  const Deadline deadline(kDeadline);
  ProcessEvent event;
  while (!program_ended_ && events_ >= 0) {
    const int remaining = deadline.remaining_ms();
    if (remaining == 0) break;
    pollfd ready[2] = {{events_, POLLIN, 0}, {master_, POLLIN, 0}};
    // The master is second so that it can be left out: after its end it would make every poll
    // return at once and the loop spin.
    const nfds_t watched = output_ended_ ? 1 : 2;
    const int polled = poll(ready, watched, std::min(remaining, kQuietMs));
    if (polled < 0 && errno != EINTR) break;
    if (polled == 0) {
      if (settled()) return ProcessEvent{ProcessEvent::kWaiting, 0};
      continue;
    }
    // Output is taken in while waiting for an event, since a program blocked on a full terminal
    // could not go on to exit or stop.
    if (watched == 2 && ready[1].revents != 0) read_output(0);
    if (ready[0].revents != 0) return read_event(event) ? event : ProcessEvent{};
  }
  return event;
}

std::optional<std::string> TerminalSession::rest_of_output() {
  // Returns what arrives after this call. If 120 bytes are already collected, the result starts at
  // byte 120; it is empty when the output had ended before, and nullopt when the program settles
  // or the deadline passes first.
  const std::size_t mark = output_.size();
  if (wait_until([this] { return output_ended_; }) != WaitEnd::kDone) return std::nullopt;
  return output_.substr(mark);
}

bool TerminalSession::edits_lines() const {
  termios modes{};
  // Asked through the master, which answers with the terminal's modes; a program that reads single
  // keys has cleared ICANON.
  return tcgetattr(master_, &modes) == 0 && (modes.c_lflag & ICANON) != 0;
}

Screen TerminalSession::screen() const {
  const VTermScreen* const shown = vterm_obtain_screen(terminal_);
  Screen screen;
  for (int row = 0; row < rows_; ++row) {
    std::string text;
    // Length of the row up to its last written cell. "ab" and a written space followed by erased
    // cells give 3 characters, so trailing spaces the program wrote still count.
    std::size_t written_end = 0;
    for (int column = 0; column < columns_; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(shown, VTermPos{row, column}, &cell);
      // The first character of the cell stands for it; anything outside ASCII becomes "?", which
      // keeps one byte per column.
      const std::uint32_t c = cell.chars[0];
      // An erased cell holds no character; a written space is a space.
      text += c == 0 ? ' ' : (c < 0x80 ? static_cast<char>(c) : '?');
      if (c != 0) written_end = text.size();
    }
    text.resize(written_end);
    screen.rows.push_back(std::move(text));
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &cursor);
  screen.cursor_row = cursor.row;
  screen.cursor_column = cursor.col;
  return screen;
}

}  // namespace length_converter::terminal
