// SPDX-License-Identifier: MIT
// For the tests' failure messages: a command line's arguments, readable
// whatever bytes they hold.
#ifndef LENGTH_CONVERTER_TESTS_SHOWN_ARGUMENTS_H_
#define LENGTH_CONVERTER_TESTS_SHOWN_ARGUMENTS_H_

#include <string>
#include <vector>

namespace length_converter {

// The arguments, each as " [argument]", bytes outside printable ASCII as
// <HH>; " (none)" for no argument.
inline std::string shown_arguments(const std::vector<std::string>& arguments) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string list;
  for (const std::string& argument : arguments) {
    list += " [";
    for (const char c : argument) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x20 && byte < 0x7f) {
        list += c;
      } else {
        list += std::string("<") + kDigits[byte >> 4] + kDigits[byte & 0xf] + ">";
      }
    }
    list += "]";
  }
  return list.empty() ? " (none)" : list;
}

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_TESTS_SHOWN_ARGUMENTS_H_
