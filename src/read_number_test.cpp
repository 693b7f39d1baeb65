// SPDX-License-Identifier: MIT
#include "read_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <iterator>
#include <locale>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "dialogue_reads.h"
#include "float_bits.h"
#include "input_buffer.h"
#include "library_reference.h"
#include "piecewise_buffer.h"

namespace length_converter {
namespace {

// A stream's failbit and eofbit.
enum StreamState { kGood = 0, kFailed = 1, kAtEnd = 2, kFailedAtEnd = 3 };

StreamState state_of(const std::istream& in) {
  return static_cast<StreamState>((in.fail() ? kFailed : 0) | (in.eof() ? kAtEnd : 0));
}

std::string rest_of(std::istream& in) {
  in.clear();
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The record of the reads in the dialogue's order, then what they left.
std::string reads_and_rest(std::istream& in) {
  const std::string reads = reads_in_dialogue_order(in);
  return reads + rest_of(in);
}

// The reader takes characters in place from the program's own buffers and
// with a call per character from any other: the tables run through both.
class InputOf {
 public:
  enum Kind { kStringStream, kOwnBuffer };

  InputOf(Kind kind, const std::string& text)
      : kind_(kind), string_(text), own_(text, text.size() + 1), own_stream_(&own_) {}
  std::istream& stream() { return kind_ == kStringStream ? string_ : own_stream_; }
  const char* name() const { return kind_ == kStringStream ? "a string stream" : "an own buffer"; }

 private:
  Kind kind_;
  std::istringstream string_;
  PiecewiseBuffer<InPlaceBuffer> own_;
  std::istream own_stream_;
};

constexpr InputOf::Kind kInputKinds[] = {InputOf::kStringStream, InputOf::kOwnBuffer};

constexpr std::int32_t kUntouchedInt = 12345;

TEST(ReadInt32, FollowsTheReadRules) {
  struct {
    const char* input;
    bool stored;
    std::int32_t value;
    StreamState state;
    const char* rest;
  } cases[] = {
      {"2\n", true, 2, kGood, "\n"},
      {"  \t\n\v\f\r7 x", true, 7, kGood, " x"},
      {"010", true, 10, kAtEnd, ""},
      {"+5", true, 5, kAtEnd, ""},
      {"-2", true, -2, kAtEnd, ""},
      {"12abc", true, 12, kGood, "abc"},
      {"7/", true, 7, kGood, "/"},  // the characters just below and above the digits
      {"7:", true, 7, kGood, ":"},
      {"0x10", true, 0, kGood, "x10"},
      {"2.5", true, 2, kGood, ".5"},
      {"-x", true, 0, kFailed, "x"},
      {"+", true, 0, kFailedAtEnd, ""},
      {"+-5", true, 0, kFailed, "-5"},
      {"abc", true, 0, kFailed, "abc"},
      {",5", true, 0, kFailed, ",5"},
      {"2147483647", true, 2147483647, kAtEnd, ""},
      {"2147483648 ", true, 2147483647, kFailed, " "},
      {"-2147483648 ", true, INT32_MIN, kGood, " "},
      {"-2147483649 ", true, INT32_MIN, kFailed, " "},
      {"99999999999999999999999999999x", true, 2147483647, kFailed, "x"},
      // 2^64 and 2^64 + 1: a magnitude kept in 64 bits without a cap would
      // wrap around to 0 and 1 and read as those.
      {"18446744073709551616", true, 2147483647, kFailedAtEnd, ""},
      {"-18446744073709551617", true, INT32_MIN, kFailedAtEnd, ""},
      {"-000000000000000000000000000042", true, -42, kAtEnd, ""},
      {"", false, kUntouchedInt, kFailedAtEnd, ""},
      {" \n\n ", false, kUntouchedInt, kFailedAtEnd, ""},
      {"\xa0"
       "5",
       true, 0, kFailed,
       "\xa0"
       "5"},  // only ASCII white space is skipped
  };
  for (const auto& c : cases) {
    for (const InputOf::Kind kind : kInputKinds) {
      InputOf input(kind, c.input);
      SCOPED_TRACE(std::string("input: ") + c.input + " in " + input.name());
      std::istream& in = input.stream();
      std::int32_t value = kUntouchedInt;
      EXPECT_EQ(read_int32(in, value), c.stored);
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(state_of(in), c.state);
      EXPECT_EQ(rest_of(in), c.rest);
    }
  }
}

constexpr float kUntouchedFloat = 777.0f;

TEST(ReadFloat, FollowsTheReadRules) {
  struct {
    const char* input;
    bool stored;
    float value;
    StreamState state;
    const char* rest;
  } cases[] = {
      {"1\n", true, 1.0f, kGood, "\n"},
      {".5", true, 0.5f, kAtEnd, ""},
      {"5.", true, 5.0f, kAtEnd, ""},
      {"-3 ", true, -3.0f, kGood, " "},
      {"+2.5e1x", true, 25.0f, kGood, "x"},
      {"1E-2", true, 0.01f, kAtEnd, ""},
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
      {"1e", true, 0.0f, kFailedAtEnd, ""},
      {"1e+ 3", true, 0.0f, kFailed, " 3"},
      {"1ex", true, 0.0f, kFailed, "x"},
      {"-", true, 0.0f, kFailedAtEnd, ""},
      {"-.x", true, 0.0f, kFailed, "x"},
      {".", true, 0.0f, kFailedAtEnd, ""},
      {".e5", true, 0.0f, kFailed, "e5"},
      {"e5", true, 0.0f, kFailed, "e5"},
      {"abc", true, 0.0f, kFailed, "abc"},
      {"inf", true, 0.0f, kFailed, "inf"},
      {"nan", true, 0.0f, kFailed, "nan"},
      {",5", true, 0.0f, kFailed, ",5"},
      {"-0", true, -0.0f, kAtEnd, ""},
      {"0e999999999999999999999", true, 0.0f, kAtEnd, ""},
      {"999.9995", true, 999.9995f, kAtEnd, ""},
      {"16777217", true, 16777216.0f, kAtEnd, ""},
      {"16777219", true, 16777220.0f, kAtEnd, ""},  // halfway, to even
      {"16777221", true, 16777220.0f, kAtEnd, ""},  // halfway, to even
      {"3.4028234663852886e38", true, FLT_MAX, kAtEnd, ""},
      {"3.4028235677973366e38", true, FLT_MAX, kAtEnd, ""},  // just below the overflow midpoint
      {"340282356779733661637539395458142568447.9", true, FLT_MAX, kAtEnd, ""},
      {"340282356779733661637539395458142568448", true, FLT_MAX, kFailedAtEnd, ""},  // overflows
      {"1e39 ", true, FLT_MAX, kFailed, " "},
      {"-1e39", true, -FLT_MAX, kFailedAtEnd, ""},
      {"1e36", true, 1e36f, kAtEnd, ""},
      {"1e-45", true, 1.40129846e-45f, kAtEnd, ""},                  // smallest subnormal
      {"7.006492321624085e-46", true, 0.0f, kAtEnd, ""},             // below half of it
      {"7.006492321624086e-46", true, 1.40129846e-45f, kAtEnd, ""},  // above half of it
      {"-1e-50", true, -0.0f, kAtEnd, ""},
      {"1.1754942e-38", true, 1.1754942e-38f, kAtEnd, ""},  // subnormal near the normal range
      // Up to 7 digits and exponents up to 10 in size, the value is one
      // single-precision operation on exact operands. One digit or one power
      // more, and the digits or the power are rounded first: these would come
      // out one unit too low or too high.
      {"9999999e10", true, from_bits(0x5bb1a2bb), kAtEnd, ""},
      {"9999999e-10", true, from_bits(0x3a83126e), kAtEnd, ""},
      {"16777217e-1", true, from_bits(0x49ccccce), kAtEnd, ""},
      {"73.4028235e+5", true, from_bits(0x4ae001f5), kAtEnd, ""},
      {"17e11", true, from_bits(0x53c5e7f3), kAtEnd, ""},
      {"2147e-11", true, from_bits(0x32b86d07), kAtEnd, ""},
      // Exact rounding scales by 10^9 at a time, then by the remaining power:
      // each remainder 0 to 8, for values and for midpoint scales.
      {"5e27", true, from_bits(0x6d813f39), kAtEnd, ""},
      {"5e19", true, from_bits(0x602d78ec), kAtEnd, ""},
      {"5e20", true, from_bits(0x61d8d727), kAtEnd, ""},
      {"5e12", true, from_bits(0x549184e7), kAtEnd, ""},
      {"5e13", true, from_bits(0x5635e621), kAtEnd, ""},
      {"5e14", true, from_bits(0x57e35fa9), kAtEnd, ""},
      {"5e15", true, from_bits(0x598e1bca), kAtEnd, ""},
      {"5e16", true, from_bits(0x5b31a2bc), kAtEnd, ""},
      {"5e35", true, from_bits(0x7ac097ce), kAtEnd, ""},
      {"3e-18", true, from_bits(0x225d5c66), kAtEnd, ""},
      {"3e-19", true, from_bits(0x20b116b8), kAtEnd, ""},
      {"3e-11", true, from_bits(0x2e03f0ff), kAtEnd, ""},
      {"3e-12", true, from_bits(0x2c531b32), kAtEnd, ""},
      {"3e-13", true, from_bits(0x2aa8e28e), kAtEnd, ""},
      {"3e-14", true, from_bits(0x29071ba5), kAtEnd, ""},
      {"3e-15", true, from_bits(0x27582c3b), kAtEnd, ""},
      {"3e-16", true, from_bits(0x25acf030), kAtEnd, ""},
      {"3e-17", true, from_bits(0x240a59c0), kAtEnd, ""},
      {"", false, kUntouchedFloat, kFailedAtEnd, ""},
      {" \r\n", false, kUntouchedFloat, kFailedAtEnd, ""},
  };
  for (const auto& c : cases) {
    for (const InputOf::Kind kind : kInputKinds) {
      InputOf input(kind, c.input);
      SCOPED_TRACE(std::string("input: ") + c.input + " in " + input.name());
      std::istream& in = input.stream();
      float value = kUntouchedFloat;
      EXPECT_EQ(read_float(in, value), c.stored);
      EXPECT_EQ(bits_of(value), bits_of(c.value)) << "read " << value;
      EXPECT_EQ(state_of(in), c.state);
      EXPECT_EQ(rest_of(in), c.rest);
    }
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
  const std::string midpoint_113 =
      "2.350988631579651799696619528258012191141524549531077949191714824703420324419900211410094925"
      "6680905818939208984375";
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
      // The longest midpoint there is, (2^25 - 1) * 2^-150 between 0x00ffffff
      // and 0x01000000, with all its 113 significant digits: a tie, to even;
      // a digit far past them tips it up, and just below it reads down.
      {midpoint_113 + "e-38", from_bits(0x01000000)},
      {midpoint_113 + std::string(40, '0') + "1e-38", from_bits(0x01000000)},
      {midpoint_113.substr(0, midpoint_113.size() - 1) + "4" + std::string(40, '9') + "e-38",
       from_bits(0x00ffffff)},
      // 3.5 * 2^-149 less a little: the double-precision estimate rounds to
      // pattern 4, one too high, and the exact search must step down to 3.
      {"4.9045446251368597e-45", from_bits(3)},
      // Every kept digit, at the least magnitude that is not zero at once:
      // the largest numbers the exact comparison holds, below 2^-150.
      {"5." + std::string(127, '3') + "e-46", 0.0f},
      {"9." + std::string(127, '9') + "e-46", smallest},
  };
  for (const auto& c : cases) {
    for (const InputOf::Kind kind : kInputKinds) {
      InputOf input(kind, c.input);
      SCOPED_TRACE("input: " + c.input + " in " + input.name());
      std::istream& in = input.stream();
      float value = 0;
      ASSERT_TRUE(read_float(in, value));
      EXPECT_EQ(bits_of(value), bits_of(c.value));
      EXPECT_EQ(state_of(in), kAtEnd);
    }
  }
}

TEST(ReadFloat, ReadsLongRunsOfDigits) {
  struct {
    std::string input;
    float value;
    StreamState state;
  } cases[] = {
      {std::string(100000, '0') + "1.5", 1.5f, kAtEnd},
      {"0." + std::string(100000, '0') + "1e100040", FLT_MAX, kFailedAtEnd},
      {"0." + std::string(100000, '0') + "15e100001", 1.5f, kAtEnd},
      {"1" + std::string(100000, '0') + "e-100000", 1.0f, kAtEnd},
      {"1" + std::string(100000, '9'), FLT_MAX, kFailedAtEnd},
      {"1e" + std::string(100000, '0') + "7", 1e7f, kAtEnd},
      {"1e-" + std::string(100000, '9'), 0.0f, kAtEnd},
  };
  for (const auto& c : cases) {
    for (const InputOf::Kind kind : kInputKinds) {
      InputOf input(kind, c.input);
      SCOPED_TRACE("input of " + std::to_string(c.input.size()) + " characters, starting " +
                   c.input.substr(0, 20) + ", in " + input.name());
      std::istream& in = input.stream();
      float value = 0;
      ASSERT_TRUE(read_float(in, value));
      EXPECT_EQ(bits_of(value), bits_of(c.value));
      EXPECT_EQ(state_of(in), c.state);
    }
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
  EXPECT_EQ(state_of(in), kFailed);
  EXPECT_EQ(rest_of(in), " 5");
}

// A classification of characters in which 'x' is white space and the space
// character is not.
class OddWhiteSpace : public std::ctype<char> {
 public:
  OddWhiteSpace() : std::ctype<char>(table()) {}

 private:
  static const mask* table() {
    static mask odd[table_size];
    std::copy(classic_table(), classic_table() + table_size, odd);
    odd[static_cast<unsigned char>('x')] |= space;
    odd[static_cast<unsigned char>(' ')] &= static_cast<mask>(~space);
    return odd;
  }
};

TEST(ReadNumber, SkipsTheSameWhiteSpaceWhateverTheStreamsLocale) {
  for (const InputOf::Kind kind : kInputKinds) {
    InputOf input(kind, "x5 7");
    std::istream& in = input.stream();
    in.imbue(std::locale(in.getloc(), new OddWhiteSpace));
    std::int32_t value = kUntouchedInt;
    ASSERT_TRUE(read_int32(in, value)) << input.name();
    EXPECT_EQ(value, 0) << input.name();
    EXPECT_EQ(state_of(in), kFailed) << input.name();
    in.clear();
    in.ignore();
    float length = kUntouchedFloat;
    ASSERT_TRUE(read_float(in, length)) << input.name();
    ASSERT_TRUE(read_float(in, length)) << input.name();
    EXPECT_EQ(length, 7.0f) << input.name();
  }
}

// Numbers and white space that span refills of the buffer, and buffers that
// keep no get area, are read as from one string, with the same characters
// left unread.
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
    const std::string expected = reads_and_rest(whole);
    for (const std::size_t piece : {0, 1, 2, 3, 7}) {
      PiecewiseBuffer<std::streambuf> buffer(input, piece);
      PiecewiseBuffer<InPlaceBuffer> own_buffer(input, piece);
      std::istream in(&buffer);
      std::istream own(&own_buffer);
      SCOPED_TRACE("input: \"" + library_reference::escaped(input) + "\" piece " +
                   std::to_string(piece));
      EXPECT_EQ(reads_and_rest(in), expected);
      EXPECT_EQ(reads_and_rest(own), expected) << "own buffer";
    }
  }
}

// Once a buffer has answered the end of input, a read asks it for nothing
// more: a terminal answers the end once for each Ctrl-D and then reads on.
// The input is cut at every kind of place a number can end early; after the
// end the buffer would hand out more, which must never be read.
TEST(ReadNumber, AsksForNothingAfterTheEndOfInput) {
  const std::string cut_inputs[] = {
      "",
      " ",
      "\n \t",
      "7",
      "-7",
      "2\n-",
      "2\n+",
      "2\n.",
      "2\n-.",
      "2\n1.",
      "2\n1.5",
      "2\n12",
      "2\n1e",
      "2\n1E",
      "2\n1e+",
      "2\n1e-",
      "2\n1e5",
      "2\n1.5E-3",
      "2\n1\n",
      "2\n1\n-",
      "2\n1\n1 ",
      "2 1e",
      "1e",
      "2\n1 \t",
      "2\n\n",
      "+",
      "2\n1\n1\n2\n1e",
      // As many digits as are kept, and one more: the loop for the digits
      // past those kept must not ask again after the end.
      "2\n1" + std::string(127, '0'),
      "2\n1" + std::string(128, '0'),
      "2\n1." + std::string(200, '0'),
  };
  for (const std::string& input : cut_inputs) {
    std::istringstream whole(input);
    const std::string expected = reads_in_dialogue_order(whole);
    for (const std::size_t piece : {0, 1, 3, 64}) {
      PiecewiseBuffer<std::streambuf> buffer(input, piece, "5\n1\n");
      PiecewiseBuffer<InPlaceBuffer> own_buffer(input, piece, "5\n1\n");
      std::istream in(&buffer);
      std::istream own(&own_buffer);
      SCOPED_TRACE("input: \"" + library_reference::escaped(input) + "\" piece " +
                   std::to_string(piece));
      EXPECT_EQ(reads_in_dialogue_order(in), expected);
      EXPECT_FALSE(buffer.asked_after_end());
      EXPECT_EQ(reads_in_dialogue_order(own), expected) << "own buffer";
      EXPECT_FALSE(own_buffer.asked_after_end()) << "own buffer";
    }
  }
}

// White space is skipped eight characters at a time where the program's own
// buffer holds them. A run of 24 tabs is white space; one other character
// anywhere in it (those next to the white space in the character set, the
// high half, a NUL) is where the skip must stop, and a read that finds no
// number there fails and leaves it.
TEST(ReadNumber, SkipsWhiteSpaceInGroupsOnlyWhereEveryCharacterIsWhiteSpace) {
  const std::string white = " \t\n\v\f\r";
  const std::string tabs(24, '\t');
  {
    PiecewiseBuffer<InPlaceBuffer> buffer(tabs + "7 8", 100);
    std::istream in(&buffer);
    std::int32_t value = 0;
    ASSERT_TRUE(read_int32(in, value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(rest_of(in), " 8");
  }
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    if (white.find(c) != std::string::npos || (c >= '0' && c <= '9') || c == '+' || c == '-') {
      continue;
    }
    for (std::size_t place = 0; place < tabs.size(); ++place) {
      std::string input = tabs + "7";
      input[place] = c;
      PiecewiseBuffer<InPlaceBuffer> buffer(input, input.size());
      std::istream in(&buffer);
      std::int32_t value = kUntouchedInt;
      ASSERT_TRUE(read_int32(in, value)) << "byte " << byte << " at " << place;
      EXPECT_EQ(value, 0) << "byte " << byte << " at " << place;
      EXPECT_EQ(state_of(in), kFailed) << "byte " << byte << " at " << place;
      EXPECT_EQ(rest_of(in), input.substr(place)) << "byte " << byte << " at " << place;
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
