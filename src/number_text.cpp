// SPDX-License-Identifier: MIT
#include "number_text.h"

#include <cassert>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace length_converter {

ExponentWidth exponent_width_from_environment() {
  const char* setting = std::getenv("PRINTF_EXPONENT_DIGITS");
  if (setting != nullptr && setting[0] >= '0' && setting[0] <= '2') return ExponentWidth::kTwo;
  return ExponentWidth::kThree;
}

NumberText number_text(float value, ExponentWidth width) {
  NumberText text;
  char* const begin = text.chars_;
  // std::to_chars is locale-independent and correctly rounded, unlike
  // printf on some C libraries; a float widened to long double has the same
  // value, so formatting the float gives the same digits.
  const auto [end, error] =
      std::to_chars(begin, begin + sizeof text.chars_ - 1, value, std::chars_format::general, 6);
  assert(error == std::errc());
  text.size_ = static_cast<std::size_t>(end - begin);

  // to_chars writes two exponent digits at least; widen "e+06" to "e+006".
  if (width == ExponentWidth::kThree) {
    char* const mark = static_cast<char*>(std::memchr(begin, 'e', text.size_));
    if (mark != nullptr && end - mark == 4) {
      std::memmove(mark + 3, mark + 2, 2);
      mark[2] = '0';
      ++text.size_;
    }
  }
  return text;
}

}  // namespace length_converter
