// SPDX-License-Identifier: MIT
// Clearing the console between screens.
#ifndef LENGTH_CONVERTER_SCREEN_H_
#define LENGTH_CONVERTER_SCREEN_H_

#include <ostream>
#include <string_view>

namespace length_converter {

// Clears the console after flushing `out`, so that everything written before
// is on the screen first. On Windows it runs the command interpreter's "cls".
// Elsewhere it runs "cls" the same way when an executable of that name is on
// PATH; failing that it writes the ANSI "cursor home, erase display" sequence
// to `out` when standard output is a terminal, and does nothing otherwise.
// The choice is made on the first call. Failures are ignored.
void clear_screen(std::ostream& out);

#if !defined(_WIN32)
// Whether `search_path` (PATH's colon-separated list, an empty entry meaning
// the current directory) holds an executable regular file named `name`.
bool executable_on_path(std::string_view name, std::string_view search_path);
#endif

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_SCREEN_H_
