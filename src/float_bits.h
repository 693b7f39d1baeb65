// SPDX-License-Identifier: MIT
// The bit pattern of a single-precision value and back.
#ifndef LENGTH_CONVERTER_FLOAT_BITS_H_
#define LENGTH_CONVERTER_FLOAT_BITS_H_

#include <cstdint>
#include <cstring>
#include <limits>

namespace length_converter {

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == sizeof(std::uint32_t),
              "float must be IEEE 754 binary32");

// The IEEE 754 binary32 pattern of `value` (sign, exponent, fraction).
inline std::uint32_t bits_of(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The value whose IEEE 754 binary32 pattern is `bits`.
inline float from_bits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_FLOAT_BITS_H_
