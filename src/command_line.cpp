// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <cstring>

namespace length_converter {
namespace {

// Ends with its own line feed, as answer_command_line writes it as it stands.
constexpr std::string_view kUsage =
    "Usage: length-converter [--help | --version]\n"
    "Converts a length between kilometres, metres, centimetres and millimetres\n"
    "in an interactive dialogue in Polish, on standard input and output.\n"
    "With no argument it starts the dialogue; it takes no other argument.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and the licence and exit\n"
    "\n"
    "The manual: man length-converter (on Windows, README.txt beside the program)\n";

constexpr std::string_view kLicence = "Licence: MIT, with no warranty.\n";

// Writes `argument` with its control characters as \xHH: a line feed or an
// escape sequence in it would otherwise break the line or act on the terminal.
void write_visibly(std::ostream& err, const char* argument) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  for (const char* c = argument; *c != '\0'; ++c) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
    // characters below; as unsigned they are written unchanged, so UTF-8 letters stay whole.
    const auto byte = static_cast<unsigned char>(*c);
    if (byte < 0x20 || byte == 0x7f) {
      // The high four bits come first, so a line feed (0x0a) becomes \x0a, always with two digits.
      err << "\\x" << kHexDigits[byte >> 4] << kHexDigits[byte & 0xf];
    } else {
      err << *c;
    }
  }
}

}  // namespace

std::optional<int> answer_command_line(int argc, const char* const* argv, std::string_view version,
                                       std::ostream& out, std::ostream& err) {
  // Also covers an argc of 0, where argv[1] would lie past the terminating null pointer.
  if (argc < 2) return std::nullopt;
  const char* const argument = argv[1];
  // The whole argument must match: "--help=x" falls through to the refusal. Arguments after the
  // first are not looked at.
  if (std::strcmp(argument, "--help") == 0) {
    out << kUsage;
    return 0;
  }
  if (std::strcmp(argument, "--version") == 0) {
    out << "length-converter " << version << '\n' << kLicence;
    return 0;
  }
  err << "length-converter: unknown argument '";
  // The quotes written on either side keep an empty argument visible, as ''.
  write_visibly(err, argument);
  err << "'; try 'length-converter --help'\n";
  return 2;
}

}  // namespace length_converter
