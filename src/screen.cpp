// SPDX-License-Identifier: MIT
#include "screen.h"

#include <cstdlib>
#include <cstring>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace length_converter {
namespace {

constexpr const char* kClearCommand = "cls";

}  // namespace

ClearMethod choose_clear_method(const char* path, const char* term, bool output_is_terminal) {
#if defined(_WIN32)
  (void)path;
  (void)term;
  (void)output_is_terminal;
  return ClearMethod::kCommand;
#else
  // With PATH unset the shell searches its own default list, which has no
  // empty entry: a "cls" in the working directory is never run.
  const std::string search_path = path != nullptr ? std::string(path) : default_search_path();
  if (executable_on_path(kClearCommand, search_path)) return ClearMethod::kCommand;
  if (!output_is_terminal) return ClearMethod::kNone;
  if (term != nullptr && std::strcmp(term, "dumb") == 0) return ClearMethod::kNone;
  return ClearMethod::kAnsiSequence;
#endif
}

#if !defined(_WIN32)
std::string default_search_path() {
  std::string search_path(confstr(_CS_PATH, nullptr, 0), '\0');
  if (search_path.empty()) return search_path;
  confstr(_CS_PATH, search_path.data(), search_path.size());
  search_path.pop_back();  // the terminating null character
  return search_path;
}

bool executable_on_path(std::string_view name, std::string_view search_path) {
  for (;;) {
    const std::size_t colon = search_path.find(':');
    std::string directory(search_path.substr(0, colon));
    const std::string candidate = (directory.empty() ? "." : directory) + "/" + std::string(name);
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
    if (colon == std::string_view::npos) return false;
    search_path.remove_prefix(colon + 1);
  }
}
#endif

void clear_screen_with(ClearMethod method, std::ostream& out) {
  switch (method) {
    case ClearMethod::kCommand: {
      out.flush();
      // The status is of no use: a failed clear leaves the screen as it is.
      // Held rather than cast to void, which does not quiet the
      // warn_unused_result that glibc gives system() in fortified builds.
      [[maybe_unused]] const int status = std::system(kClearCommand);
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
  static const ClearMethod method = choose_clear_method(nullptr, nullptr, true);
#else
  static const ClearMethod method =
      choose_clear_method(std::getenv("PATH"), std::getenv("TERM"), isatty(STDOUT_FILENO) != 0);
#endif
  clear_screen_with(method, out);
}

}  // namespace length_converter
