// SPDX-License-Identifier: MIT
// The command line, answered before the dialogue would start: a console
// tool's --help and --version, and a refusal of anything else, so that a
// script never waits on a dialogue it did not ask for.
#ifndef LENGTH_CONVERTER_COMMAND_LINE_H_
#define LENGTH_CONVERTER_COMMAND_LINE_H_

#include <optional>
#include <ostream>
#include <string_view>

namespace length_converter {

// Answers the command line `argv` (`argc` entries, the program's name
// first). With no argument returns nullopt: the dialogue is to run.
// Otherwise the first argument decides, and the exit status is returned:
// "--help" writes the usage to `out` and returns 0; "--version" writes
// "length-converter " and `version` on a line, then the licence line, to
// `out` and returns 0; anything else writes one line to `err` naming it
// (control characters as \xHH, so that it stays one line) and pointing to
// --help, and returns 2. What is written to `out` is not flushed.
std::optional<int> answer_command_line(int argc, const char* const* argv, std::string_view version,
                                       std::ostream& out, std::ostream& err);

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_COMMAND_LINE_H_
