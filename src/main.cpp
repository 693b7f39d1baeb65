// SPDX-License-Identifier: MIT
// length-converter: converts a length between kilometres, metres,
// centimetres and millimetres in an interactive console dialogue, or at once
// for a length given on the command line.
#include <iostream>
#include <optional>

#include "command_line.h"
#include "descriptor_io.h"
#include "dialogue.h"
#include "input_buffer.h"
#include "number_text.h"
#include "output_buffer.h"
#include "screen.h"

int main(int argc, char** argv) {
  namespace lc = length_converter;
  const lc::CinBufferSwap input;
  lc::CoutBufferSwap output;
  const lc::ExponentWidth width = lc::exponent_width_from_environment();
  const std::optional<int> answered =
      lc::answer_command_line(argc, argv, LENGTH_CONVERTER_VERSION, width, std::cout, std::cerr);
  if (!answered) lc::run_dialogue(std::cin, std::cout, lc::clear_screen, width);
  // Every end of the dialogue is a success; input that failed, and output
  // that did not arrive (a report of the command line's length too), are
  // not.
  const int read_error = input.error();
  const int write_error = output.finish();
  if (lc::report_io_errors(std::cerr, read_error, write_error)) return 1;
  return answered.value_or(0);
}
