// SPDX-License-Identifier: MIT
// Clearing the console between screens.
#ifndef LENGTH_CONVERTER_SCREEN_H_
#define LENGTH_CONVERTER_SCREEN_H_

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace length_converter {

// How the screen is cleared: by running the "cls" command, by writing the
// ANSI clear sequence, or not at all.
enum class ClearMethod { kCommand, kAnsiSequence, kNone };

// What an xterm-compatible terminal's clear command writes: cursor home,
// erase the display, erase the scrollback. The last part empties the whole
// buffer, as the Windows console's "cls" does.
inline constexpr std::string_view kAnsiClear = "\x1b[H\x1b[2J\x1b[3J";

// A way to clear the screen, chosen once: the method and, for kCommand, the
// command to run (on Windows "cls", elsewhere the path of the file found).
struct ClearChoice {
  ClearMethod method = ClearMethod::kNone;
  std::string command;
};

// Chooses how to clear from the environment: PATH and TERM (each nullptr
// when unset) and whether standard output is a terminal. On Windows always
// the command interpreter's "cls". Elsewhere an executable file named "cls"
// on PATH (or, with PATH unset, on the system's default list); otherwise the
// ANSI sequence when standard output is a terminal, unless TERM is "dumb",
// which shows escape codes as text. An unset or empty TERM names no terminal
// type, so the terminal is taken to know the ANSI sequence, as every
// terminal emulator and the Linux console do.
ClearChoice choose_clear(const char* path, const char* term, bool output_is_terminal);

// Clears the console as `choice` says after flushing `out`, so that
// everything written before is on the screen first: runs its command and
// waits until it has ended (on Windows through the command interpreter,
// elsewhere the very file chosen, with no shell to search for it or to parse
// its path; a file the system will not run itself, a script without a "#!"
// line, is read by /bin/sh, as execvp would have it), or writes kAnsiClear
// to `out` and flushes it, or does nothing. A command that fails or cannot
// be run is ignored.
void clear_screen_with(const ClearChoice& choice, std::ostream& out);

// Clears the console as chosen from the environment and standard output on
// the first call.
void clear_screen(std::ostream& out);

#if !defined(_WIN32)
// The system's default list of directories of its utilities (confstr's
// _CS_PATH, what `getconf PATH` prints), colon-separated; empty if the C
// library gives none. Shells search lists of their own when PATH is unset.
std::string default_search_path();

// The path of the first executable regular file named `name` in
// `search_path` (PATH's colon-separated list, an empty entry meaning the
// current directory), or nullopt when there is none. A relative path found
// starts with "./" (an empty entry gives "./NAME", the entry "bin"
// "./bin/NAME"), so that no program given it takes it for an option.
std::optional<std::string> find_executable(std::string_view name, std::string_view search_path);
#endif

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_SCREEN_H_
