// SPDX-License-Identifier: MIT
#include "big_unsigned.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace length_converter {
namespace {

using Two = BigUnsigned<2>;

// 2^32, which takes both limbs of a Two: 1 shifted by 31 and then by 1, the
// last shift using the limb above the top that shift_left needs.
Two two_to_the_32() {
  Two number(1);
  number.shift_left(31);
  number.shift_left(1);
  return number;
}

TEST(BigUnsigned, ComputesExactlyUpToItsCapacity) {
  Two from_digits(0);
  from_digits.multiply_add(10, 4);
  from_digits.multiply_by_power_of_ten(8);  // 4 * 10^8
  from_digits.multiply_add(10, 0);          // 4 * 10^9 > 2^31 * 1.8
  Two carried(0x80000000);
  carried.multiply_add(2, 0);
  Two squared(0xffffffff);
  squared.multiply_add(0xffffffff, 1);  // 2^64 - 2^33 + 2, both limbs full
  struct {
    const char* name;
    Two a;
    Two b;
    int order;
  } cases[] = {
      {"2^32 and 2^31 * 2", two_to_the_32(), carried, 0},
      {"2^32 and 4 * 10^9", two_to_the_32(), from_digits, 1},
      {"4 * 10^9 and 2^32", from_digits, two_to_the_32(), -1},
      {"0 and 1", Two(0), Two(1), -1},
      {"(2^32 - 1)^2 + 1 and 2^32", squared, two_to_the_32(), 1},
  };
  for (const auto& c : cases) {
    const int order = compare(c.a, c.b);
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.name;
  }
}

// A result that would need more limbs ends the program before anything is
// written past them.
TEST(BigUnsignedDeathTest, EndsTheProgramRatherThanWritePastItsLimbs) {
  EXPECT_DEATH(
      {
        Two number = two_to_the_32();
        number.shift_left(1);
      },
      "");
  EXPECT_DEATH(
      {
        Two number(0xffffffff);
        number.multiply_add(0xffffffff, 0);  // 2^64 - 2^33 + 1, both limbs
        number.multiply_add(2, 0);
      },
      "");
}

}  // namespace
}  // namespace length_converter
