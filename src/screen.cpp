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
#endif

namespace length_converter {
namespace {

[[maybe_unused]] constexpr const char* kClearCommand = "cls";

#if !defined(_WIN32) && !defined(__wasi__)
// Runs the file at `path` as the command "cls", with the program's
// environment, and waits for it. Not through system(), whose shell would
// search PATH again by rules of its own (with PATH unset, dash's list holds
// /usr/local/bin, bash's ends in the working directory) and would parse a
// path. As system() does, the program ignores SIGINT and SIGQUIT while it
// waits, and the command gets them at their default unless the program
// ignored them already: a Ctrl-C during the clear ends the command only.
void run_command(const std::string& path) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction saved_interrupt {};
  struct sigaction saved_quit {};
  sigaction(SIGINT, &ignore, &saved_interrupt);
  sigaction(SIGQUIT, &ignore, &saved_quit);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  if (saved_interrupt.sa_handler != SIG_IGN) sigaddset(&defaults, SIGINT);
  if (saved_quit.sa_handler != SIG_IGN) sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::string name = kClearCommand;
  char* const argv[] = {name.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, path.c_str(), nullptr, &attributes, argv, environ) == 0) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawnattr_destroy(&attributes);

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
    std::string candidate = directory.empty() ? "." : std::string(directory);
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
