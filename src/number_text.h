// SPDX-License-Identifier: MIT
// The text of a converted length: the general format with six significant
// digits, as the report writes it.
#ifndef LENGTH_CONVERTER_NUMBER_TEXT_H_
#define LENGTH_CONVERTER_NUMBER_TEXT_H_

#include <cstddef>
#include <string_view>

namespace length_converter {

// How many digits an exponent has at least.
enum class ExponentWidth { kThree, kTwo };

// Three digits unless PRINTF_EXPONENT_DIGITS is set and starts with 0, 1 or 2.
ExponentWidth exponent_width_from_environment();

// Characters of one number; the longest is "-3.40282e+038".
class NumberText {
 public:
  // The most characters a number can have, with room to spare.
  static constexpr std::size_t kCapacity = 16;

  std::string_view view() const { return {chars_, size_}; }

 private:
  friend NumberText number_text(float value, ExponentWidth width);
  char chars_[kCapacity] = {};
  std::size_t size_ = 0;
};

// Formats `value` as printf's "%.6g" formats the same value held in a double
// or a long double: six significant digits correctly rounded from the exact
// binary value (ties to even), fixed notation for decimal exponents -4 to 5
// and exponential notation otherwise, trailing zeros dropped, "inf"/"-inf",
// "-0", a "." point whatever the locale, and an exponent of at least `width`
// digits. Cannot fail.
NumberText number_text(float value, ExponentWidth width);

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_NUMBER_TEXT_H_
