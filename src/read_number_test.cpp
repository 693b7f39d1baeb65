// SPDX-License-Identifier: MIT
#include "read_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include "float_bits.h"
#include "library_reference.h"
#include "piecewise_buffer.h"

namespace length_converter {
namespace {

enum State { kGood = 0, kFail = 1, kEof = 2, kFailEof = 3 };

State state_of(const std::istream& in) {
  return static_cast<State>((in.fail() ? kFail : 0) | (in.eof() ? kEof : 0));
}

std::string rest_of(std::istream& in) {
  in.clear();
  return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr std::int32_t kUntouchedInt = 12345;

TEST(ReadInt32, FollowsTheReadRules) {
  struct {
    const char* input;
    bool stored;
    std::int32_t value;
    State state;
    const char* rest;
  } cases[] = {
      {"2\n", true, 2, kGood, "\n"},
      {"  \t\n\v\f\r7 x", true, 7, kGood, " x"},
      {"010", true, 10, kEof, ""},
      {"+5", true, 5, kEof, ""},
      {"-2", true, -2, kEof, ""},
      {"12abc", true, 12, kGood, "abc"},
      {"7/", true, 7, kGood, "/"},  // the characters just below and above the digits
      {"7:", true, 7, kGood, ":"},
      {"0x10", true, 0, kGood, "x10"},
      {"2.5", true, 2, kGood, ".5"},
      {"-x", true, 0, kFail, "x"},
      {"+", true, 0, kFailEof, ""},
      {"+-5", true, 0, kFail, "-5"},
      {"abc", true, 0, kFail, "abc"},
      {",5", true, 0, kFail, ",5"},
      {"2147483647", true, 2147483647, kEof, ""},
      {"2147483648 ", true, 2147483647, kFail, " "},
      {"-2147483648 ", true, INT32_MIN, kGood, " "},
      {"-2147483649 ", true, INT32_MIN, kFail, " "},
      {"99999999999999999999999999999x", true, 2147483647, kFail, "x"},
      {"-000000000000000000000000000042", true, -42, kEof, ""},
      {"", false, kUntouchedInt, kFailEof, ""},
      {" \n\n ", false, kUntouchedInt, kFailEof, ""},
      {"\xa0"
       "5",
       true, 0, kFail,
       "\xa0"
       "5"},  // only ASCII white space is skipped
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    std::int32_t value = kUntouchedInt;
    EXPECT_EQ(read_int32(in, value), c.stored) << "input: " << c.input;
    EXPECT_EQ(value, c.value) << "input: " << c.input;
    EXPECT_EQ(state_of(in), c.state) << "input: " << c.input;
    EXPECT_EQ(rest_of(in), c.rest) << "input: " << c.input;
  }
}

constexpr float kUntouchedFloat = 777.0f;

TEST(ReadFloat, FollowsTheReadRules) {
  struct {
    const char* input;
    bool stored;
    float value;
    State state;
    const char* rest;
  } cases[] = {
      {"1\n", true, 1.0f, kGood, "\n"},
      {".5", true, 0.5f, kEof, ""},
      {"5.", true, 5.0f, kEof, ""},
      {"-3 ", true, -3.0f, kGood, " "},
      {"+2.5e1x", true, 25.0f, kGood, "x"},
      {"1E-2", true, 0.01f, kEof, ""},
      {"1e+02.5", true, 100.0f, kGood, ".5"},
      {"2,5", true, 2.0f, kGood, ",5"},
      {"5abc", true, 5.0f, kGood, "abc"},
      {"2/", true, 2.0f, kGood, "/"},  // the characters just below and above the digits
      {"2:", true, 2.0f, kGood, ":"},
      {"1e1/", true, 10.0f, kGood, "/"},
      {"1e1:", true, 10.0f, kGood, ":"},
      {"1.2.3", true, 1.2f, kGood, ".3"},
      {"1e5e3", true, 1e5f, kGood, "e3"},
      {"0x10", true, 0.0f, kGood, "x10"},
      {"1e", true, 0.0f, kFailEof, ""},
      {"1e+ 3", true, 0.0f, kFail, " 3"},
      {"1ex", true, 0.0f, kFail, "x"},
      {"-", true, 0.0f, kFailEof, ""},
      {"-.x", true, 0.0f, kFail, "x"},
      {".", true, 0.0f, kFailEof, ""},
      {".e5", true, 0.0f, kFail, "e5"},
      {"e5", true, 0.0f, kFail, "e5"},
      {"abc", true, 0.0f, kFail, "abc"},
      {"inf", true, 0.0f, kFail, "inf"},
      {"nan", true, 0.0f, kFail, "nan"},
      {",5", true, 0.0f, kFail, ",5"},
      {"-0", true, -0.0f, kEof, ""},
      {"0e999999999999999999999", true, 0.0f, kEof, ""},
      {"999.9995", true, 999.9995f, kEof, ""},
      {"16777217", true, 16777216.0f, kEof, ""},
      {"16777219", true, 16777220.0f, kEof, ""},  // halfway, to even
      {"16777221", true, 16777220.0f, kEof, ""},  // halfway, to even
      {"3.4028234663852886e38", true, FLT_MAX, kEof, ""},
      {"3.4028235677973366e38", true, FLT_MAX, kEof, ""},  // just below the overflow midpoint
      {"340282356779733661637539395458142568447.9", true, FLT_MAX, kEof, ""},
      {"340282356779733661637539395458142568448", true, FLT_MAX, kFailEof, ""},  // overflows
      {"1e39 ", true, FLT_MAX, kFail, " "},
      {"-1e39", true, -FLT_MAX, kFailEof, ""},
      {"1e36", true, 1e36f, kEof, ""},
      {"1e-45", true, 1.40129846e-45f, kEof, ""},                  // smallest subnormal
      {"7.006492321624085e-46", true, 0.0f, kEof, ""},             // below half of it
      {"7.006492321624086e-46", true, 1.40129846e-45f, kEof, ""},  // above half of it
      {"-1e-50", true, -0.0f, kEof, ""},
      {"1.1754942e-38", true, 1.1754942e-38f, kEof, ""},  // subnormal near the normal range
      // Up to 7 digits and exponents up to 10 in size, the value is one
      // single-precision operation on exact operands. One digit or one power
      // more, and the digits or the power are rounded first: these would come
      // out one unit too low or too high.
      {"9999999e10", true, from_bits(0x5bb1a2bb), kEof, ""},
      {"9999999e-10", true, from_bits(0x3a83126e), kEof, ""},
      {"16777217e-1", true, from_bits(0x49ccccce), kEof, ""},
      {"73.4028235e+5", true, from_bits(0x4ae001f5), kEof, ""},
      {"17e11", true, from_bits(0x53c5e7f3), kEof, ""},
      {"2147e-11", true, from_bits(0x32b86d07), kEof, ""},
      // Exact rounding scales by 10^9 at a time, then by the remaining power:
      // each remainder 0 to 8, for values and for midpoint scales.
      {"5e27", true, from_bits(0x6d813f39), kEof, ""},
      {"5e19", true, from_bits(0x602d78ec), kEof, ""},
      {"5e20", true, from_bits(0x61d8d727), kEof, ""},
      {"5e12", true, from_bits(0x549184e7), kEof, ""},
      {"5e13", true, from_bits(0x5635e621), kEof, ""},
      {"5e14", true, from_bits(0x57e35fa9), kEof, ""},
      {"5e15", true, from_bits(0x598e1bca), kEof, ""},
      {"5e16", true, from_bits(0x5b31a2bc), kEof, ""},
      {"5e35", true, from_bits(0x7ac097ce), kEof, ""},
      {"3e-18", true, from_bits(0x225d5c66), kEof, ""},
      {"3e-19", true, from_bits(0x20b116b8), kEof, ""},
      {"3e-11", true, from_bits(0x2e03f0ff), kEof, ""},
      {"3e-12", true, from_bits(0x2c531b32), kEof, ""},
      {"3e-13", true, from_bits(0x2aa8e28e), kEof, ""},
      {"3e-14", true, from_bits(0x29071ba5), kEof, ""},
      {"3e-15", true, from_bits(0x27582c3b), kEof, ""},
      {"3e-16", true, from_bits(0x25acf030), kEof, ""},
      {"3e-17", true, from_bits(0x240a59c0), kEof, ""},
      {"", false, kUntouchedFloat, kFailEof, ""},
      {" \r\n", false, kUntouchedFloat, kFailEof, ""},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    float value = kUntouchedFloat;
    EXPECT_EQ(read_float(in, value), c.stored) << "input: " << c.input;
    EXPECT_EQ(bits_of(value), bits_of(c.value)) << "input: " << c.input << " read " << value;
    EXPECT_EQ(state_of(in), c.state) << "input: " << c.input;
    EXPECT_EQ(rest_of(in), c.rest) << "input: " << c.input;
  }
}

// 5 * 2^-150 lies halfway between the subnormals 2 * 2^-149 and 3 * 2^-149;
// its exact decimal form has 106 significant digits, so a digit far beyond
// them decides on which side of it a number lies. So does one beyond the
// 128 digits that are kept, after 536900000, halfway between 536899968 and
// 536900032.
TEST(ReadFloat, RoundsOnDigitsFarBeyondTheHundredth) {
  const std::string midpoint =
      "3.503246160812042677309323958224790328200654854691289429392670709724477706714651"
      "50371659547090530395507812";
  const std::string exponent = "5e-45";
  const float smallest = std::numeric_limits<float>::denorm_min();
  struct {
    std::string input;
    float value;
  } cases[] = {
      {midpoint + exponent, 2 * smallest},  // a tie goes to the even pattern
      {midpoint + "5" + std::string(30, '0') + "e-45", 2 * smallest},
      {midpoint + "5" + std::string(600, '0') + "1e-45", 3 * smallest},
      {midpoint + "4" + std::string(600, '9') + "e-45", 2 * smallest},
      {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319"
       "094181060791015625e-46",
       0.0f},
      {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319"
       "094181060791015625" +
           std::string(300, '0') + "1e-46",
       smallest},
      {"536900000." + std::string(600, '0'), from_bits(0x4e0001c6)},
      {"536900000." + std::string(600, '0') + "1", from_bits(0x4e0001c7)},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    float value = 0;
    ASSERT_TRUE(read_float(in, value)) << "input: " << c.input;
    EXPECT_EQ(bits_of(value), bits_of(c.value)) << "input: " << c.input;
    EXPECT_EQ(state_of(in), kEof) << "input: " << c.input;
  }
}

TEST(ReadFloat, ReadsLongRunsOfDigits) {
  struct {
    std::string input;
    float value;
    State state;
  } cases[] = {
      {std::string(100000, '0') + "1.5", 1.5f, kEof},
      {"0." + std::string(100000, '0') + "1e100040", FLT_MAX, kFailEof},
      {"0." + std::string(100000, '0') + "15e100001", 1.5f, kEof},
      {"1" + std::string(100000, '0') + "e-100000", 1.0f, kEof},
      {"1" + std::string(100000, '9'), FLT_MAX, kFailEof},
      {"1e" + std::string(100000, '0') + "7", 1e7f, kEof},
      {"1e-" + std::string(100000, '9'), 0.0f, kEof},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    float value = 0;
    ASSERT_TRUE(read_float(in, value)) << "input length " << c.input.size();
    EXPECT_EQ(bits_of(value), bits_of(c.value)) << "input starts " << c.input.substr(0, 20);
    EXPECT_EQ(state_of(in), c.state) << "input starts " << c.input.substr(0, 20);
  }
}

TEST(ReadNumber, FlushesTheTiedStreamOnlyOnAGoodStream) {
  std::ostringstream out;
  std::istringstream in("x 5");
  in.tie(&out);
  std::int32_t value = 0;
  out << "prompt";
  ASSERT_TRUE(read_int32(in, value));  // reads 0 and fails on the letter
  EXPECT_EQ(out.str(), "prompt");
  EXPECT_TRUE(in.fail());
  float length = kUntouchedFloat;
  EXPECT_FALSE(read_float(in, length));
  EXPECT_EQ(length, kUntouchedFloat);
  EXPECT_EQ(rest_of(in), "x 5");
}

TEST(ReadNumber, LeavesWhiteSpaceWhenSkipwsIsClear) {
  std::istringstream in(" 5");
  in.unsetf(std::ios_base::skipws);
  std::int32_t value = kUntouchedInt;
  ASSERT_TRUE(read_int32(in, value));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(state_of(in), kFail);
  EXPECT_EQ(rest_of(in), " 5");
}

// Numbers and white space that span refills of the buffer, and a buffer
// that keeps no get area, are read as from one string.
TEST(ReadNumber, ReadsAlikeThroughEveryKindOfBuffer) {
  const std::string inputs[] = {
      "2\n1\n2\n",
      "  \t\n\v\f\r 4 \n\n 1000\n1\n3 10 1\n2.5\n2\n",
      "-2147483648 -12.5e-3x",
      "99999999999999999999 0.000000000000000000000000000000000000000000001401298464\n1",
      "000000000000000000000000000000002 " + std::string(200, '9') + "." + std::string(50, '9'),
      "1 0." + std::string(150, '0') + "1e+152 1",
      "1 1e" + std::string(30, '9') + " 1",
      "1\n1e\n1\n",
      "+\n-.\n",
      "2,5",
      "0x10",
      "  \n ",
      "",
  };
  for (const std::string& input : inputs) {
    std::istringstream whole(input);
    const std::string expected = reads_in_dialogue_order(whole);
    for (const std::size_t piece : {0, 1, 2, 3, 7}) {
      PiecewiseBuffer buffer(input, piece);
      std::istream in(&buffer);
      EXPECT_EQ(reads_in_dialogue_order(in), expected) << "input: " << input << " piece " << piece;
    }
  }
}

// Runs of white space are skipped eight characters at a time where the
// buffer holds them; one character of any value at any place in such a run
// must end the skip just where a buffer that hands out one character at a
// time ends it.
TEST(ReadNumber, SkipsLongWhiteSpaceAsOneCharacterAtATime) {
  const std::string white = " \t\n\v\f\r";
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t place = 0; place < 17; ++place) {
      std::string input;
      for (std::size_t i = 0; i < 24; ++i) input += white[i % white.size()];
      input[place] = static_cast<char>(byte);
      input += "7 8 9";
      std::istringstream whole(input);
      PiecewiseBuffer buffer(input, 1);
      std::istream in(&buffer);
      EXPECT_EQ(reads_in_dialogue_order(whole), reads_in_dialogue_order(in))
          << "byte " << byte << " at " << place;
    }
  }
}

// Random inputs built from pieces of the number syntax.
std::string random_input(std::mt19937& random) {
  static const std::string kPiDigits =
      "3141592653589793238462643383279502884197169399375105820974944592307816406286";
  static const std::string kPieces[] = {
      "0", "1", "5",         "9",   "00",   "123456789", ".",  "e",      "E",
      "+", "-", " ",         "\n",  "x",    ",",         "e-", "e+",     "999999999",
      "4", "7", "3.4028235", "e38", "e-45", "1e-46",     "\t", kPiDigits};
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(0, 12);
  std::string input;
  for (int i = length(random); i > 0; --i) input += kPieces[piece(random)];
  return input;
}

TEST(ReadNumber, MatchesLibstdcxxExtractionOnRandomInput) {
  if (!library_reference::kComparesWithLibrary) {
    GTEST_SKIP() << "only libstdc++'s operator>> follows the program's read rules";
  }
  std::mt19937 random(20261220);
  for (int i = 0; i < 200000; ++i) {
    const std::string input = random_input(random);
    // As it stands, the input starts with an integer read; after "1 ", with
    // a length read.
    for (const std::string& reads : {input, "1 " + input}) {
      ASSERT_EQ(library_reference::difference_in_dialogue_order(reads, [](float) {}), "")
          << "input: \"" << library_reference::escaped(reads) << "\"";
    }
  }
}

}  // namespace
}  // namespace length_converter
