// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the number reader as the dialogue reads them (an
// integer, a float, an integer, and again) until a read stores nothing, and
// writes the report of every float read for every unit. On libstdc++, whose
// operator>> follows the same rules, every read must also store the same
// value, leave the same stream state and stop at the same character as the
// library's own extraction on the same bytes; a difference aborts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>

#include "float_bits.h"
#include "number_text.h"
#include "read_number.h"
#include "report.h"

namespace {

using length_converter::ExponentWidth;
using length_converter::Unit;

// Neither reader can store a NaN, so it shows a float that was left alone.
const float kUntouchedFloat = std::numeric_limits<float>::quiet_NaN();
constexpr std::int32_t kUntouchedInt = 12345;

std::streamoff position_of(std::istringstream& in) {
  // Asks the buffer, which answers whatever the stream's state.
  return in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
}

std::string escaped(const std::string& bytes) {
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

void write_every_report(float value) {
  for (const Unit unit :
       {Unit::kKilometres, Unit::kMetres, Unit::kCentimetres, Unit::kMillimetres}) {
    for (const ExponentWidth width : {ExponentWidth::kThree, ExponentWidth::kTwo}) {
      std::ostringstream out;
      length_converter::write_report(out, unit, value, width);
    }
  }
}

#if defined(__GLIBCXX__)
// Bitwise, so that -0 and 0 differ and an untouched NaN equals itself.
bool same_bits(float a, float b) {
  return length_converter::bits_of(a) == length_converter::bits_of(b);
}
bool same_bits(std::int32_t a, std::int32_t b) { return a == b; }

template <typename Number>
void expect_same_as_library(const std::string& input, int read, std::istringstream& own,
                            Number own_value, std::istringstream& library, Number library_value) {
  const bool same_value = same_bits(own_value, library_value);
  const bool same_state = own.rdstate() == library.rdstate();
  const bool same_position = position_of(own) == position_of(library);
  if (same_value && same_state && same_position) return;
  std::fprintf(stderr,
               "reader and operator>> differ on read %d of \"%s\"\n"
               "  value:    %.9g / %.9g\n  state:    %d / %d\n  position: %lld / %lld\n",
               read, escaped(input).c_str(), static_cast<double>(own_value),
               static_cast<double>(library_value), static_cast<int>(own.rdstate()),
               static_cast<int>(library.rdstate()), static_cast<long long>(position_of(own)),
               static_cast<long long>(position_of(library)));
  std::abort();
}
#endif

// Makes one read of either kind on both streams; returns whether the
// program's reader stored a value.
template <typename Number, typename Reader>
bool read_once(const std::string& input, int read, Reader reader, Number untouched,
               std::istringstream& own, [[maybe_unused]] std::istringstream& library,
               Number& value) {
  value = untouched;
  const bool stored = reader(own, value);
#if defined(__GLIBCXX__)
  Number library_value = untouched;
  library >> library_value;
  expect_same_as_library(input, read, own, value, library, library_value);
#endif
  return stored;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::istringstream own(input);
  std::istringstream library(input);
  for (int read = 0;; ++read) {
    if (read % 3 == 1) {
      float value;
      if (!read_once(input, read, length_converter::read_float, kUntouchedFloat, own, library,
                     value)) {
        break;
      }
      write_every_report(value);
    } else {
      std::int32_t value;
      if (!read_once(input, read, length_converter::read_int32, kUntouchedInt, own, library,
                     value)) {
        break;
      }
    }
  }
  return 0;
}
