// SPDX-License-Identifier: MIT
#include "screen.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif
// WASI runs no other program: no spawn, no signals, no wait.
#if !defined(_WIN32) && !defined(__wasi__)
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

// The environment handed to the clear command. POSIX has the program declare
// it: no header need (glibc's unistd.h does only under _GNU_SOURCE).
extern char** environ;  // NOLINT(readability-redundant-declaration)
#endif

namespace length_converter {
namespace {

[[maybe_unused]] constexpr const char* kClearCommand = "cls";

#if !defined(_WIN32) && !defined(__wasi__)
// The shell that runs a command file without a "#!" line, as execvp and
// system() run one.
constexpr const char* kShell = "/bin/sh";

// Starts `program` with `argv` and the program's environment, the signals in
// `defaults` at their default action in the child. Returns 0 with the child
// in `child`, or the error number: also when the spawn attributes cannot be
// set, since without them the child would not get those defaults.
int spawn(const char* program, char* const argv[], const sigset_t& defaults, pid_t& child) {
  posix_spawnattr_t attributes;
  int result = posix_spawnattr_init(&attributes);
  if (result != 0) return result;  // the attributes are indeterminate: not even destroyed
  result = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (result == 0) result = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  if (result == 0) result = posix_spawn(&child, program, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  return result;
}

// Runs the file at `path` as the command "cls", with the program's
// environment, and waits for it. Not through system(), whose shell would
// search PATH again by rules of its own (with PATH unset, dash's list holds
// /usr/local/bin, bash's ends in the working directory) and would parse a
// path. As system() does, the program ignores SIGINT and SIGQUIT while it
// waits, and the command gets them at their default unless the program
// ignored them already: a Ctrl-C during the clear ends the command only.
// A file that the system will not run (a script without a "#!" line) is run
// by the shell, as execvp and system() do, with the path as the file for it
// to read: the path is still never parsed.
void run_command(const std::string& path) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction saved_interrupt {};
  struct sigaction saved_quit {};
  sigaction(SIGINT, &ignore, &saved_interrupt);
  sigaction(SIGQUIT, &ignore, &saved_quit);

  sigset_t defaults;
  sigemptyset(&defaults);
  if (saved_interrupt.sa_handler != SIG_IGN) sigaddset(&defaults, SIGINT);
  if (saved_quit.sa_handler != SIG_IGN) sigaddset(&defaults, SIGQUIT);
  std::string name = kClearCommand;
  char* const argv[] = {name.data(), nullptr};
  pid_t child = 0;
  int result = spawn(path.c_str(), argv, defaults, child);
  if (result == ENOEXEC) {
    std::string shell_name = "sh";
    std::string file = path;
    char* const shell_argv[] = {shell_name.data(), file.data(), nullptr};
    result = spawn(kShell, shell_argv, defaults, child);
  }
  if (result == 0) {
    // Until the command has ended: a signal caught meanwhile (EINTR) does
    // not end the wait. With SIGCHLD ignored the system reaps the child
    // itself, and the wait ends with ECHILD once it has ended.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }

  sigaction(SIGINT, &saved_interrupt, nullptr);
  sigaction(SIGQUIT, &saved_quit, nullptr);
}
#endif

}  // namespace

ClearChoice choose_clear(const char* path, const char* term, bool output_is_terminal) {
#if defined(_WIN32)
  (void)path;
  (void)term;
  (void)output_is_terminal;
  return {ClearMethod::kCommand, kClearCommand};
#else
#if defined(__wasi__)
  // WASI can start no command, so none is searched for.
  (void)path;
#else
  // With PATH unset the default list is searched; it has no empty entry, so
  // a "cls" in the working directory is never run.
  const std::string search_path = path != nullptr ? std::string(path) : default_search_path();
  if (auto command = find_executable(kClearCommand, search_path)) {
    return {ClearMethod::kCommand, std::move(*command)};
  }
#endif
  if (!output_is_terminal) return {};
  if (term != nullptr && std::strcmp(term, "dumb") == 0) return {};
  return {ClearMethod::kAnsiSequence, ""};
#endif
}

#if !defined(_WIN32)
std::string default_search_path() {
  const std::size_t size = confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "";
  std::string search_path(size, '\0');
  confstr(_CS_PATH, search_path.data(), search_path.size());
  search_path.pop_back();  // the terminating null character
  return search_path;
}

std::optional<std::string> find_executable(std::string_view name, std::string_view search_path) {
  for (;;) {
    const std::size_t colon = search_path.find(':');
    const std::string_view directory = search_path.substr(0, colon);
    // The interpreter of a "#!" script, or the shell that reads one without
    // it, gets the path as an argument, and would take a relative one that
    // starts with "-" or "+" for options ("sh +o/cls" lists the shell's
    // options instead of running the file): every relative path starts
    // with "./", which no option does.
    std::string candidate = directory.empty()          ? std::string(".")
                            : directory.front() == '/' ? std::string(directory)
                                                       : "./" + std::string(directory);
    candidate.append("/").append(name);
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    search_path.remove_prefix(colon + 1);
  }
}
#endif

void clear_screen_with(const ClearChoice& choice, std::ostream& out) {
  switch (choice.method) {
    case ClearMethod::kCommand: {
      out.flush();
#if defined(_WIN32)
      // The status is of no use: a failed clear leaves the screen as it is.
      [[maybe_unused]] const int status = std::system(choice.command.c_str());
#elif !defined(__wasi__)
      run_command(choice.command);
#endif
      break;
    }
    case ClearMethod::kAnsiSequence:
      out << kAnsiClear;
      out.flush();
      break;
    case ClearMethod::kNone:
      break;
  }
}

void clear_screen(std::ostream& out) {
#if defined(_WIN32)
  static const ClearChoice choice = choose_clear(nullptr, nullptr, true);
#else
  static const ClearChoice choice =
      choose_clear(std::getenv("PATH"), std::getenv("TERM"), isatty(STDOUT_FILENO) != 0);
#endif
  clear_screen_with(choice, out);
}

}  // namespace length_converter
