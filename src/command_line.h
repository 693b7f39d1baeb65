// SPDX-License-Identifier: MIT
// The command line, answered before the dialogue would start: a console
// tool's --help and --version, a length converted at once ("2.5 km" or
// "2.5km"), and a refusal of anything else, so that a script never waits on
// a dialogue it did not ask for.
#ifndef LENGTH_CONVERTER_COMMAND_LINE_H_
#define LENGTH_CONVERTER_COMMAND_LINE_H_

#include <optional>
#include <ostream>
#include <string_view>

#include "number_text.h"

namespace length_converter {

// Answers the command line `argv` (`argc` entries, the program's name
// first). With no argument, or "--" alone, returns nullopt: the dialogue is
// to run. Otherwise returns the exit status:
// - "--help" writes the usage to `out`, "--version" writes
//   "length-converter " and `version` on a line, then the licence line;
//   both return 0. The first option decides, wherever it stands before "--".
// - A value and a unit (km, m, cm or mm), as two arguments or as one
//   ("2.5km"), write to `out` the report the dialogue writes for them, its
//   numbers with exponents of `width`, and return 0. The value is read as
//   the dialogue reads it and must be read whole, without failing; an
//   argument starting with "-" and a digit or "." is a value, not an option.
// - Anything else (an unknown option, a value that is not a number or lies
//   beyond the single-precision range, an unknown unit, a value or a unit
//   missing, a third argument) writes one line to `err` naming what is wrong
//   and returns 2. Control characters in a named argument are written as
//   \xHH, so that the line stays one line and acts on no terminal.
// What is written to `out` is not flushed.
std::optional<int> answer_command_line(int argc, const char* const* argv, std::string_view version,
                                       ExponentWidth width, std::ostream& out, std::ostream& err);

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_COMMAND_LINE_H_
