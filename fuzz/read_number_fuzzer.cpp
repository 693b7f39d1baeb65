// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the number reader as the dialogue reads them (an
// integer, a float, an integer, and again) until a read stores nothing, and
// writes the report of every float read for every unit. On libstdc++, whose
// operator>> follows the same rules, every read must also store the same
// value, leave the same stream state and stop at the same character as the
// library's own extraction on the same bytes; a difference aborts. So does a
// difference between reads of the bytes from one string and from buffers that
// hand them out in pieces or keep no get area, and a read that asks a buffer
// for input after it has answered the end of input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "dialogue_reads.h"
#include "input_buffer.h"
#include "library_reference.h"
#include "number_text.h"
#include "piecewise_buffer.h"
#include "report.h"

namespace {

using length_converter::ExponentWidth;
using length_converter::Unit;

void write_every_report(float value) {
  for (const Unit unit : length_converter::every_unit()) {
    for (const ExponentWidth width : {ExponentWidth::kThree, ExponentWidth::kTwo}) {
      std::ostringstream out;
      length_converter::write_report(out, unit, value, width);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace reference = length_converter::library_reference;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string difference = reference::difference_in_dialogue_order(input, write_every_report);
  if (!difference.empty()) {
    std::fprintf(stderr, "reader and operator>> differ on \"%s\"\n  %s\n",
                 reference::escaped(input).c_str(), difference.c_str());
    std::abort();
  }

  // The same bytes from buffers that hand them out in pieces or keep no get
  // area, of both kinds the reader tells apart, must read alike; and after
  // the end of input, which each answers once before handing out more, no
  // read may ask for anything.
  std::istringstream whole(input);
  const std::string expected = length_converter::reads_in_dialogue_order(whole);
  for (const std::size_t piece : {1 + size % 7, std::size_t{0}}) {
    length_converter::PiecewiseBuffer<std::streambuf> buffer(input, piece, "1\n");
    length_converter::PiecewiseBuffer<length_converter::InPlaceBuffer> own_buffer(input, piece,
                                                                                  "1\n");
    std::istream in(&buffer);
    std::istream own(&own_buffer);
    const bool differ = length_converter::reads_in_dialogue_order(in) != expected ||
                        length_converter::reads_in_dialogue_order(own) != expected;
    if (differ || buffer.asked_after_end() || own_buffer.asked_after_end()) {
      std::fprintf(stderr, "reads of \"%s\" in pieces of %zu characters %s\n",
                   reference::escaped(input).c_str(), piece,
                   differ ? "differ" : "ask for input after the end");
      std::abort();
    }
  }
  return 0;
}
