// SPDX-License-Identifier: MIT
// The number reads in the order the dialogue makes them (an integer, a
// length, an integer, and again), for the tests and the fuzzer.
#ifndef LENGTH_CONVERTER_DIALOGUE_READS_H_
#define LENGTH_CONVERTER_DIALOGUE_READS_H_

#include <cstdint>
#include <istream>
#include <sstream>
#include <string>

#include "float_bits.h"
#include "read_number.h"

namespace length_converter {

// Calls read_integer(index) for the unit code and the continue answer and
// read_length(index) for the length, in the dialogue's order, until one of
// them returns false (for a read that stored nothing, say).
template <typename ReadInteger, typename ReadLength>
void for_each_read_in_dialogue_order(ReadInteger read_integer, ReadLength read_length) {
  for (int index = 0;; ++index) {
    const bool go_on = index % 3 == 1 ? read_length(index) : read_integer(index);
    if (!go_on) return;
  }
}

// Reads `in` in the dialogue's order until a read stores nothing. Returns a
// record of every read: whether it stored, the value (a length as its bits)
// and the stream state. The characters left unread are not touched.
inline std::string reads_in_dialogue_order(std::istream& in) {
  std::ostringstream record;
  const auto recorded = [&](bool stored, std::uint32_t value) {
    record << stored << ' ' << value << ' ' << in.rdstate() << '|';
    return stored;
  };
  for_each_read_in_dialogue_order(
      [&](int) {
        std::int32_t code = 0;
        const bool stored = read_int32(in, code);
        return recorded(stored, static_cast<std::uint32_t>(code));
      },
      [&](int) {
        float length = 0;
        const bool stored = read_float(in, length);
        return recorded(stored, bits_of(length));
      });
  return record.str();
}

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_DIALOGUE_READS_H_
