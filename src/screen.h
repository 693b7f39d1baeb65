// SPDX-License-Identifier: MIT
// Clearing the console between screens.
#ifndef LENGTH_CONVERTER_SCREEN_H_
#define LENGTH_CONVERTER_SCREEN_H_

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

// Chooses the clear method from the environment: PATH and TERM (each nullptr
// when unset) and whether standard output is a terminal. On Windows always
// the command interpreter's "cls". Elsewhere the "cls" command when an
// executable of that name is on PATH (or, with PATH unset, on the shell's
// default list); otherwise the ANSI sequence when standard output is a
// terminal, unless TERM is "dumb", which shows escape codes as text. An unset
// or empty TERM names no terminal type, so the terminal is taken to know the
// ANSI sequence, as every terminal emulator and the Linux console do.
ClearMethod choose_clear_method(const char* path, const char* term, bool output_is_terminal);

// Clears the console by `method` after flushing `out`, so that everything
// written before is on the screen first: runs "cls" through the shell, or
// writes kAnsiClear to `out` and flushes it, or does nothing. Failures are
// ignored.
void clear_screen_with(ClearMethod method, std::ostream& out);

// Clears the console by the method chosen from the environment and standard
// output on the first call.
void clear_screen(std::ostream& out);

#if !defined(_WIN32)
// The directories a shell searches when PATH is unset (confstr's _CS_PATH),
// colon-separated; empty if the C library gives none.
std::string default_search_path();

// Whether `search_path` (PATH's colon-separated list, an empty entry meaning
// the current directory) holds an executable regular file named `name`.
bool executable_on_path(std::string_view name, std::string_view search_path);
#endif

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_SCREEN_H_
