// SPDX-License-Identifier: MIT
#include "number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <limits>

namespace length_converter {
namespace {

// Checks number_text against literal texts, each value in both exponent widths, and then the
// choice of width from the environment. The values sit where the format changes: the switch to
// exponential notation at either end, halfway cases, signed zero, the extremes of float and
// infinity. 1024505 is 1.024505e6, a tie at the sixth digit, and goes to the even 1.02450, written
// 1.0245; 1024515 goes up to 1.02452.
TEST(NumberText, WritesTheGeneralFormatWithSixDigits) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  struct {
    float value;
    const char* three_digits;
    const char* two_digits;
  } cases[] = {
      {1000.0f, "1000", "1000"},
      {100000.0f, "100000", "100000"},
      {1e6f, "1e+006", "1e+06"},
      {0.001f, "0.001", "0.001"},
      {1e-6f, "1e-006", "1e-06"},
      {0.0001f, "0.0001", "0.0001"},
      {0.00005f, "5e-005", "5e-05"},
      {0.1f, "0.1", "0.1"},
      {99.9f, "99.9", "99.9"},
      {0.0f, "0", "0"},
      {-0.0f, "-0", "-0"},
      {-3000.0f, "-3000", "-3000"},
      {-3e6f, "-3e+006", "-3e+06"},
      {999999.5f, "1e+006", "1e+06"},  // rounds up into exponential notation
      {999999.0f, "999999", "999999"},
      {1024505.0f, "1.0245e+006", "1.0245e+06"},    // halfway, to even
      {1024515.0f, "1.02452e+006", "1.02452e+06"},  // halfway, to even
      {16777216e3f, "1.67772e+010", "1.67772e+10"},
      {FLT_MAX, "3.40282e+038", "3.40282e+38"},
      {-FLT_MAX, "-3.40282e+038", "-3.40282e+38"},
      {FLT_MAX / 1000, "3.40282e+035", "3.40282e+35"},
      {std::numeric_limits<float>::denorm_min(), "1.4013e-045", "1.4013e-45"},
      {kInfinity, "inf", "inf"},
      {-kInfinity, "-inf", "-inf"},
  };
  for (const auto& c : cases) {
    // The view points into the temporary NumberText, which lives until the comparison has ended.
    EXPECT_EQ(number_text(c.value, ExponentWidth::kThree).view(), c.three_digits)
        << "value: " << c.value;
    EXPECT_EQ(number_text(c.value, ExponentWidth::kTwo).view(), c.two_digits)
        << "value: " << c.value;
  }
}

#if !defined(_WIN32)
// Only the first character counts, so "25" gives two digits; "/" and "3" are the ASCII neighbours
// of the accepted range 0 to 2 and give three.
TEST(NumberText, TakesTheExponentWidthFromTheEnvironment) {
  struct {
    const char* setting;  // nullptr: unset
    ExponentWidth width;
  } cases[] = {
      {nullptr, ExponentWidth::kThree}, {"", ExponentWidth::kThree},  {"0", ExponentWidth::kTwo},
      {"1", ExponentWidth::kTwo},       {"2", ExponentWidth::kTwo},   {"25", ExponentWidth::kTwo},
      {"3", ExponentWidth::kThree},     {"/", ExponentWidth::kThree}, {"x", ExponentWidth::kThree},
  };
  for (const auto& c : cases) {
    if (c.setting == nullptr) {
      unsetenv("PRINTF_EXPONENT_DIGITS");
    } else {
      setenv("PRINTF_EXPONENT_DIGITS", c.setting, 1);
    }
    EXPECT_EQ(exponent_width_from_environment(), c.width)
        << "setting: " << (c.setting ? c.setting : "(unset)");
  }
  // The environment is shared by the whole process, so the last case's "x" must not stay behind.
  unsetenv("PRINTF_EXPONENT_DIGITS");
}
#endif

}  // namespace
}  // namespace length_converter
