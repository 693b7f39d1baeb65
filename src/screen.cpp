// SPDX-License-Identifier: MIT
#include "screen.h"

#include <cstdlib>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace length_converter {
namespace {

enum class ClearMethod { kCommand, kAnsiSequence, kNone };

constexpr const char* kClearCommand = "cls";
constexpr const char* kAnsiClear = "\x1b[H\x1b[2J";

ClearMethod detect_clear_method() {
#if defined(_WIN32)
  return ClearMethod::kCommand;
#else
  const char* path = std::getenv("PATH");
  std::string search_path;
  if (path != nullptr) {
    search_path = path;
  } else {
    // The shell's own search list when PATH is unset.
    search_path.resize(confstr(_CS_PATH, nullptr, 0));
    if (!search_path.empty()) {
      confstr(_CS_PATH, search_path.data(), search_path.size());
      search_path.pop_back();
    }
  }
  if (executable_on_path(kClearCommand, search_path)) return ClearMethod::kCommand;
  return isatty(STDOUT_FILENO) != 0 ? ClearMethod::kAnsiSequence : ClearMethod::kNone;
#endif
}

}  // namespace

#if !defined(_WIN32)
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

void clear_screen(std::ostream& out) {
  static const ClearMethod method = detect_clear_method();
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

}  // namespace length_converter
