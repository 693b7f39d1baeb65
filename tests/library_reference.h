// SPDX-License-Identifier: MIT
// The program's number reader side by side with libstdc++'s own operator>>,
// which follows the same read rules: shared by the unit tests and the fuzzer.
// With other standard libraries, whose rules differ, only the program's
// reader runs.
#ifndef LENGTH_CONVERTER_LIBRARY_REFERENCE_H_
#define LENGTH_CONVERTER_LIBRARY_REFERENCE_H_

#include <cstdint>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>

#include "dialogue_reads.h"
#include "float_bits.h"
#include "read_number.h"

namespace length_converter::library_reference {

#if defined(__GLIBCXX__)
constexpr bool kComparesWithLibrary = true;
#else
constexpr bool kComparesWithLibrary = false;
#endif

// `bytes` with everything but printable ASCII written as \xNN.
inline std::string escaped(const std::string& bytes) {
  std::string text;
  for (const unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
      text += static_cast<char>(c);
    } else {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02x", c);
      text += code;
    }
  }
  return text;
}

namespace detail {

// Bitwise, so that -0 and 0 differ and an untouched NaN equals itself.
inline std::uint32_t bits(float value) { return bits_of(value); }
inline std::uint32_t bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// Asks the buffer, which answers whatever the stream's state.
inline long long position_of(std::istringstream& in) {
  return static_cast<long long>(in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
}

// One read of `Number` on both streams. Returns whether the program's reader
// stored a value; describes a difference in `difference` unless one is there.
template <typename Number, typename Reader>
bool read_both(Reader reader, Number untouched, std::istringstream& own,
               [[maybe_unused]] std::istringstream& library, int read, Number& value,
               std::string& difference) {
  value = untouched;
  const bool stored = reader(own, value);
  if constexpr (kComparesWithLibrary) {
    Number library_value = untouched;
    library >> library_value;
    if (difference.empty() &&
        (bits(value) != bits(library_value) || own.rdstate() != library.rdstate() ||
         position_of(own) != position_of(library))) {
      std::ostringstream text;
      text.precision(9);
      text << "read " << read << ": value " << value << " / " << library_value << ", state "
           << own.rdstate() << " / " << library.rdstate() << ", position " << position_of(own)
           << " / " << position_of(library) << " (program / operator>>)";
      difference = text.str();
    }
  }
  return stored;
}

}  // namespace detail

// Reads `input` in the dialogue's order (an integer, a length, an integer,
// and again) until the program's reader stores nothing, handing every length
// it read to `on_length`. Returns an empty string when every read of the
// program stored the same bits, left the same stream state and stopped at the
// same character as operator>> on the same bytes; otherwise describes the
// first read that did not.
template <typename OnLength>
std::string difference_in_dialogue_order(const std::string& input, OnLength on_length) {
  // Neither reader can store a NaN, so it shows a value that was left alone.
  const float untouched_float = std::numeric_limits<float>::quiet_NaN();
  constexpr std::int32_t kUntouchedInt = 12345;
  std::istringstream own(input);
  std::istringstream library(input);
  std::string difference;
  for_each_read_in_dialogue_order(
      [&](int index) {
        std::int32_t code;
        return detail::read_both(read_int32, kUntouchedInt, own, library, index, code,
                                 difference) &&
               difference.empty();
      },
      [&](int index) {
        float length;
        const bool stored =
            detail::read_both(read_float, untouched_float, own, library, index, length, difference);
        if (stored) on_length(length);
        return stored && difference.empty();
      });
  return difference;
}

}  // namespace length_converter::library_reference

#endif  // LENGTH_CONVERTER_LIBRARY_REFERENCE_H_
