// SPDX-License-Identifier: MIT
#include "big_unsigned.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace length_converter {
namespace {

using Three = BigUnsigned<3>;

// `value` * 2^`bits`, and `value` * `factor` + `addend`.
Three shifted(std::uint32_t value, int bits) {
  Three number(value);
  // The constructor gives a nonzero value one limb, so a shift of 64 makes three limbs and fills
  // the type.
  number.shift_left(bits);
  return number;
}
Three multiplied(std::uint32_t value, std::uint32_t factor, std::uint32_t addend = 0) {
  Three number(value);
  number.multiply_add(factor, addend);
  return number;
}

// Results are checked through compare alone, against the same number reached another way or a
// close neighbour. Zero has no limbs and must keep none when shifted, because compare looks at the
// limb counts first.
TEST(BigUnsigned, ComputesExactlyUpToItsCapacity) {
  // 4,000,000,000 is just below 2^32 = 4,294,967,296, so it stays in one limb while 2^32 takes
  // two.
  Three four_billion(4);
  four_billion.multiply_by_power_of_ten(9);
  // 19 = 9 + 9 + 1, so this runs the loop over 10^9 twice and then takes 10 from the table.
  Three ten_to_the_19(1);
  ten_to_the_19.multiply_by_power_of_ten(19);
  struct {
    const char* name;
    Three a;
    Three b;
    int order;
  } cases[] = {
      {"1 * 2^32 and 2^31 * 2", shifted(1, 32), multiplied(0x80000000, 2), 0},
      {"2^31 * 2^33 and 1 * 2^64", shifted(0x80000000, 33), shifted(1, 64), 0},
      {"2^32 and 4 * 10^9", shifted(1, 32), four_billion, 1},
      {"4 * 10^9 and 2^32", four_billion, shifted(1, 32), -1},
      {"2^64 and 10^19", shifted(1, 64), ten_to_the_19, 1},
      {"(2^32 - 1)^2 + 1 and 2^64", multiplied(0xffffffff, 0xffffffff, 1), shifted(1, 64), -1},
      {"0 * 2^40 and 0", shifted(0, 40), Three(0), 0},
      {"0 and 1", Three(0), Three(1), -1},
  };
  for (const auto& c : cases) {
    const int order = compare(c.a, c.b);
    // compare promises only a sign, so its result is reduced to -1, 0 or 1 before the check.
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.name;
  }
}

// A result that would need more limbs ends the program before anything is
// written past them.
TEST(BigUnsignedDeathTest, EndsTheProgramRatherThanWritePastItsLimbs) {
  // 2^64 already takes three limbs, and a shift by part of a limb asks for one more: 3 + 0 + 1 >
  // 3.
  EXPECT_DEATH(shifted(1, 64).shift_left(1), "") << "bits shifted into a fourth limb";
  // 96 bits are three whole limbs on top of the one in use: 1 + 3 > 3.
  EXPECT_DEATH(shifted(1, 96), "") << "limbs shifted into a fourth";
  // The top limb 0xffffffff doubled carries 1, and push finds no limb left for it.
  EXPECT_DEATH(shifted(0xffffffff, 64).multiply_add(2, 0), "") << "a carry into a fourth";
}

}  // namespace
}  // namespace length_converter
