// SPDX-License-Identifier: MIT
// length-converter: converts a length between kilometres, metres,
// centimetres and millimetres in an interactive console dialogue.
#include <iostream>

#include "dialogue.h"
#include "input_buffer.h"
#include "number_text.h"
#include "screen.h"

int main() {
  const length_converter::StandardInput input;
  length_converter::run_dialogue(std::cin, std::cout, length_converter::clear_screen,
                                 length_converter::exponent_width_from_environment());
  return 0;
}
