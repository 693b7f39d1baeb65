// SPDX-License-Identifier: MIT
// length-converter: converts a length between kilometres, metres,
// centimetres and millimetres in an interactive console dialogue.
#include <iostream>

#include "dialogue.h"
#include "input_buffer.h"
#include "number_text.h"
#include "output_buffer.h"
#include "screen.h"

int main() {
  const length_converter::StandardInput input;
  length_converter::StandardOutput output;
  length_converter::run_dialogue(std::cin, std::cout, length_converter::clear_screen,
                                 length_converter::exponent_width_from_environment());
  // Every end of the dialogue is a success; only output that did not arrive
  // is not.
  if (const int error = output.finish(); error != 0) {
    length_converter::report_write_error(std::cerr, error);
    return 1;
  }
  return 0;
}
