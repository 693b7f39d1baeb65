// SPDX-License-Identifier: MIT
#include "read_number.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <streambuf>
#include <string>

#include "big_unsigned.h"
#include "float_bits.h"
#include "input_buffer.h"
#include "single_precision.h"
#include "white_space.h"

namespace length_converter {
namespace {

constexpr int kEof = std::char_traits<char>::eof();

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A skip for take_while that passes over no character, so that `accept`
// sees every one: for the number loops, which have no faster test.
const char* skip_nothing(const char* next, const char* /*end*/) { return next; }

// Where a read takes its characters from. Both kinds offer the same calls:
//   peek()            the next character, or kEof; it stays unread
//   take()            takes the character peek() returned
//   take_then_peek()  take(), then peek()
//   take_while(accept, skip)
//                     takes characters while accept(c) holds and returns the
//                     first one it refuses, which stays unread, or kEof.
//                     accept is called once for each character, in order, and
//                     may change what it counts only for those it takes.
//                     skip(next, end), given characters still in memory, may
//                     return a later position, passing over characters that
//                     accept would take without calling it.
// The readers below never call a source again once it has returned kEof:
// a buffer may answer the end of input only once (a terminal after Ctrl-D)
// and hand out what is typed next when asked again.

// Any stream buffer, one buffer call for each character; skip is not used.
class BufferSource {
 public:
  explicit BufferSource(std::streambuf& buf) : buf_(buf) {}

  int peek() { return buf_.sgetc(); }
  void take() { buf_.sbumpc(); }
  int take_then_peek() { return buf_.snextc(); }

  template <typename Accept, typename Skip>
  int take_while(Accept accept, Skip /*skip*/) {
    for (int c = buf_.sgetc();; c = buf_.snextc()) {
      if (c == kEof || !accept(std::char_traits<char>::to_char_type(c))) return c;
    }
  }

 private:
  std::streambuf& buf_;
};

// The program's own buffers: characters are taken in place from the get
// area, so a long run of them costs a loop over memory, and the buffer is
// called only to refill it.
class InPlaceSource {
 public:
  explicit InPlaceSource(InPlaceBuffer& buf) : buf_(buf) {}

  int peek() { return buf_.sgetc(); }
  void take() { buf_.sbumpc(); }
  int take_then_peek() { return buf_.snextc(); }

  template <typename Accept, typename Skip>
  int take_while(Accept accept, Skip skip) {
    for (;;) {
      const char* const end = buf_.end();
      const char* next = skip(buf_.next(), end);
      while (next != end && accept(*next)) ++next;
      buf_.take_to(next);
      if (next != end) return std::char_traits<char>::to_int_type(*next);
      const int c = buf_.sgetc();  // a refill, or the end of input
      if (c == kEof) return kEof;
      // A buffer may hand out a character without a get area to take it from.
      if (buf_.next() == buf_.end()) {
        if (!accept(std::char_traits<char>::to_char_type(c))) return c;
        buf_.sbumpc();
      }
    }
  }

 private:
  InPlaceBuffer& buf_;
};

// Skips white space unless the stream's skipws flag is clear. Returns false,
// as the sentry would, when only white space was left before the end of
// input, with failbit and eofbit set.
template <typename Source>
bool skip_white_space(std::istream& in, Source& source) {
  if ((in.flags() & std::ios_base::skipws) == 0) return true;
  if (source.take_while(is_space, skip_white_space_groups) != kEof) return true;
  in.setstate(std::ios_base::eofbit | std::ios_base::failbit);
  return false;
}

// A formatted read: constructs the stream's sentry, which flushes the tied
// stream first, skips white space, and calls read(source) with the source
// that suits the stream's buffer; `read` stores the value and returns the
// state bits the read leaves, which are set on the stream. Returns false,
// storing nothing, when the stream was not good or held only white space
// before its end.
template <typename Read>
bool formatted_read(std::istream& in, Read read) {
  const std::istream::sentry sentry(in, /*noskipws=*/true);
  // A stream without a buffer is not good, so the sentry has failed already.
  if (!sentry || in.rdbuf() == nullptr) return false;
  const auto read_from = [&](auto source) {
    if (!skip_white_space(in, source)) return false;
    in.setstate(read(source));
    return true;
  };
  std::streambuf& buf = *in.rdbuf();
  if (auto* const own = dynamic_cast<InPlaceBuffer*>(&buf)) return read_from(InPlaceSource(*own));
  return read_from(BufferSource(buf));
}

// The state bits a read leaves: failbit when it `failed`, eofbit when the
// character after it, `next`, is the end of input.
std::ios_base::iostate state_after(bool failed, int next) {
  std::ios_base::iostate state = std::ios_base::goodbit;
  if (failed) state |= std::ios_base::failbit;
  if (next == kEof) state |= std::ios_base::eofbit;
  return state;
}

// A rounding decision to single precision is never decided past the 113th
// significant digit of the input (the longest decimal form of a point halfway
// between two single-precision values), so later digits only matter as
// "zero or not".
constexpr int kKeptDigits = 128;

// Written exponents are clamped here; far beyond any value that rounds to
// something other than zero or infinity, and far below int64 overflow.
constexpr std::int64_t kExponentClamp = 1'000'000'000'000'000;

// The decimal magnitudes M (a value in [10^(M - 1), 10^M)) that round to
// something other than zero or infinity: 10^39 lies above the largest
// finite value, and 10^-46 below half the smallest subnormal, 2^-150.
constexpr int kMaxMagnitude = 39;
constexpr int kMinMagnitude = -45;

// A decimal number as scanned: value = digits * 10^exponent, slightly more
// when a dropped digit was not zero.
struct ScannedDecimal {
  bool negative = false;
  bool complete = false;  // the characters taken form a number
  std::array<unsigned char, kKeptDigits> digits{};
  int digit_count = 0;  // significant digits kept, the first one non-zero
  bool dropped_nonzero = false;
  std::int64_t exponent = 0;
};

// Takes "[sign] digits [. digits] [e [sign] digits]" from `source`, the
// exponent mark only after a digit. Returns the first character not taken,
// or kEof.
template <typename Source>
int scan_decimal(Source& source, ScannedDecimal& number) {
  int c = source.peek();
  if (c == '+' || c == '-') {
    number.negative = c == '-';
    source.take();
  }
  bool has_digit = false;
  bool after_point = false;
  // Counted in locals, which stay in registers while the characters are read;
  // the fields of `number` would be stored back for every character.
  int digit_count = 0;
  std::int64_t exponent = 0;
  bool dropped_nonzero = false;
  const auto takes_point = [&](char candidate) {
    if (candidate != '.' || after_point) return false;
    after_point = true;
    return true;
  };
  // First the leading zeros and the digits that are kept; the first digit
  // past them is refused, to be taken by the simpler loop below.
  c = source.take_while(
      [&](char digit_or_point) {
        if (!is_digit(digit_or_point)) return takes_point(digit_or_point);
        const int digit = digit_or_point - '0';
        if (digit_count == kKeptDigits) return false;
        has_digit = true;
        if (digit_count != 0 || digit != 0) {
          number.digits[digit_count++] = static_cast<unsigned char>(digit);
        }
        if (after_point) --exponent;
        return true;
      },
      skip_nothing);
  if (digit_count == kKeptDigits && is_digit(c)) {
    // The digits past those kept count only as zero or not, and before the
    // point each raises the exponent.
    c = source.take_while(
        [&](char digit_or_point) {
          if (!is_digit(digit_or_point)) return takes_point(digit_or_point);
          dropped_nonzero = dropped_nonzero || digit_or_point != '0';
          if (!after_point) ++exponent;
          return true;
        },
        skip_nothing);
  }
  number.digit_count = digit_count;
  number.exponent = exponent;
  number.dropped_nonzero = dropped_nonzero;
  number.complete = has_digit;
  if (!has_digit || (c != 'e' && c != 'E')) return c;

  // From here the number is complete only with an exponent digit; at the
  // end of input right after the mark or its sign nothing more is asked for.
  number.complete = false;
  c = source.take_then_peek();
  if (c == kEof) return c;
  bool exponent_negative = false;
  if (c == '+' || c == '-') {
    exponent_negative = c == '-';
    source.take();
  }
  bool has_exponent_digit = false;
  std::int64_t written_exponent = 0;
  c = source.take_while(
      [&](char digit) {
        if (!is_digit(digit)) return false;
        has_exponent_digit = true;
        written_exponent = written_exponent * 10 + (digit - '0');
        if (written_exponent > kExponentClamp) written_exponent = kExponentClamp;
        return true;
      },
      skip_nothing);
  number.complete = has_exponent_digit;
  number.exponent += exponent_negative ? -written_exponent : written_exponent;
  return c;
}

// The bits that 10^n takes at most: log2(10) < 3.322.
constexpr int bits_of_power_of_ten(int n) { return (n * 3322 + 999) / 1000; }
static_assert(bits_of_power_of_ten(1) == 4 && bits_of_power_of_ten(3) == 10 &&
                  bits_of_power_of_ten(128) == 426 && bits_of_power_of_ten(173) == 575,
              "10 takes 4 bits, 1000 10 bits, 10^128 426 bits and 10^173 575 bits");

// The most bits a number of round_exactly's comparisons takes. It compares
// value = digits * 10^max(exponent, 0) * 2^max(-p, 0) with midpoint =
// 10^max(-exponent, 0) * (2m + 1) * 2^max(p, 0) for patterns below
// infinity's: 2m + 1 < 2^25 and the power of two p lies in [-150, 103]. After
// to_float's early outs, at most kKeptDigits digits give digits * 10^exponent
// a magnitude in [kMinMagnitude, kMaxMagnitude], so the first factor of the
// value is below 10^max(kKeptDigits, kMaxMagnitude), and -exponent is at
// most kKeptDigits - kMinMagnitude.
constexpr int kMostComparedBits =
    std::max(bits_of_power_of_ten(std::max(kKeptDigits, kMaxMagnitude)) + 150,
             bits_of_power_of_ten(kKeptDigits - kMinMagnitude) + 25 + 103);

// The limbs round_exactly's numbers need: the most bits, and the one limb
// above the top that shift_left needs.
constexpr int kLimbs = 23;
static_assert(kLimbs == (kMostComparedBits + 31) / 32 + 1,
              "round_exactly's BigUnsigned must hold the largest number it compares, and no more");
using Big = BigUnsigned<kLimbs>;

constexpr std::uint32_t kInfinityBits = 0x7f800000;

// The bit pattern of digits * 10^exponent (non-negative, at least one digit)
// rounded through double precision: close to the exact result, and below the
// pattern of infinity.
std::uint32_t estimated_bits(const ScannedDecimal& number) {
  constexpr int kLeadingDigits = 17;
  const int leading = number.digit_count < kLeadingDigits ? number.digit_count : kLeadingDigits;
  std::uint64_t digits = 0;
  for (int i = 0; i < leading; ++i) digits = digits * 10 + number.digits[i];
  const double power = static_cast<double>(number.exponent + (number.digit_count - leading));
  const float estimate = static_cast<float>(static_cast<double>(digits) * std::pow(10.0, power));
  const std::uint32_t bits = bits_of(estimate);
  return bits < kInfinityBits ? bits : kInfinityBits - 1;
}

// Exact rounding of digits * 10^exponent (non-negative, at least one digit):
// a binary search for the smallest bit pattern whose upper midpoint lies above
// the value, or on it with an even pattern. Returns the bits of the result.
std::uint32_t round_exactly(const ScannedDecimal& number) {
  Big scaled_value(0);  // value * 10^max(-exponent, 0)
  for (int i = 0; i < number.digit_count; ++i) scaled_value.multiply_add(10, number.digits[i]);
  Big midpoint_scale(1);  // 10^max(-exponent, 0)
  if (number.exponent > 0) {
    scaled_value.multiply_by_power_of_ten(number.exponent);
  } else {
    midpoint_scale.multiply_by_power_of_ten(-number.exponent);
  }

  const auto rounds_to_at_most = [&](std::uint32_t bits) {
    // The midpoint between bits and bits + 1 is (2m + 1) * 2^(e - 1).
    const int biased_exponent = static_cast<int>(bits >> 23);
    const std::uint32_t fraction = bits & 0x7fffff;
    const std::uint32_t significand = biased_exponent == 0 ? fraction : fraction | 0x800000;
    const int power_of_two = (biased_exponent == 0 ? -149 : biased_exponent - 150) - 1;
    Big value = scaled_value;
    Big midpoint = midpoint_scale;
    midpoint.multiply_add(2 * significand + 1, 0);
    if (power_of_two < 0) {
      value.shift_left(-power_of_two);
    } else {
      midpoint.shift_left(power_of_two);
    }
    int order = compare(value, midpoint);
    if (order == 0 && number.dropped_nonzero) order = 1;
    return order < 0 || (order == 0 && bits % 2 == 0);
  };

  // The result is the smallest pattern for which rounds_to_at_most holds. An
  // estimate is nearly always that pattern or next to it, so testing it and
  // its neighbour first spares the search from 0 to infinity nearly always.
  std::uint32_t low = 0;
  std::uint32_t high = kInfinityBits;
  const std::uint32_t guess = estimated_bits(number);
  if (rounds_to_at_most(guess)) {
    high = guess;
    if (guess > 0 && !rounds_to_at_most(guess - 1)) low = guess;
  } else {
    low = guess + 1;
    if (low < kInfinityBits && rounds_to_at_most(low)) high = low;
  }
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (rounds_to_at_most(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// Rounds a complete scanned number to single precision; infinity on overflow.
float to_float(ScannedDecimal number) {
  while (number.digit_count > 0 && number.digits[number.digit_count - 1] == 0) {
    --number.digit_count;
    ++number.exponent;
  }
  const float zero = number.negative ? -0.0f : 0.0f;
  if (number.digit_count == 0) return zero;

  // The value lies in [10^(magnitude - 1), 10^magnitude).
  const std::int64_t magnitude = number.digit_count + number.exponent;
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  if (magnitude > kMaxMagnitude) return number.negative ? -kInfinity : kInfinity;
  if (magnitude < kMinMagnitude) return zero;

  float result;
  if (!number.dropped_nonzero && number.digit_count <= 7 && number.exponent >= -10 &&
      number.exponent <= 10) {
    // Both operands are exact in single precision, so one correctly rounded
    // operation gives the correctly rounded value.
    static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                        1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    float digits = 0;
    for (int i = 0; i < number.digit_count; ++i)
      digits = digits * 10 + static_cast<float>(number.digits[i]);
    result = number.exponent >= 0 ? digits * kPowers[number.exponent]
                                  : digits / kPowers[-number.exponent];
  } else {
    result = from_bits(round_exactly(number));
  }
  return number.negative ? -result : result;
}

// What an integer read took: its value clamped to the signed 32-bit range,
// whether that failed (no digit, or out of range), and the first character
// not taken.
struct ScannedInteger {
  std::int32_t value = 0;
  bool failed = false;
  int next = kEof;
};

// Takes "[sign] digits" from `source`.
template <typename Source>
ScannedInteger scan_integer(Source& source) {
  ScannedInteger scanned;
  int c = source.peek();
  const bool negative = c == '-';
  if (c == '+' || c == '-') source.take();
  constexpr std::uint64_t kMagnitudeCap = std::uint64_t{1} << 32;
  std::uint64_t magnitude = 0;
  bool has_digit = false;
  scanned.next = source.take_while(
      [&](char digit) {
        if (!is_digit(digit)) return false;
        has_digit = true;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit - '0');
        if (magnitude > kMagnitudeCap) magnitude = kMagnitudeCap;
        return true;
      },
      skip_nothing);

  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  if (!has_digit) {
    scanned.failed = true;
  } else if (negative) {
    scanned.failed = magnitude > std::uint64_t{kMax} + 1;
    scanned.value =
        scanned.failed ? kMin : static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
  } else {
    scanned.failed = magnitude > std::uint64_t{kMax};
    scanned.value = scanned.failed ? kMax : static_cast<std::int32_t>(magnitude);
  }
  return scanned;
}

}  // namespace

bool read_int32(std::istream& in, std::int32_t& value) {
  return formatted_read(in, [&](auto& source) {
    const ScannedInteger scanned = scan_integer(source);
    value = scanned.value;
    return state_after(scanned.failed, scanned.next);
  });
}

bool read_float(std::istream& in, float& value) {
  return formatted_read(in, [&](auto& source) {
    ScannedDecimal number;
    const int next = scan_decimal(source, number);
    value = number.complete ? to_float(number) : 0;
    // Out of range: the largest finite value of its sign, with failbit.
    const bool out_of_range = std::isinf(value);
    if (out_of_range) value = value > 0 ? FLT_MAX : -FLT_MAX;
    return state_after(!number.complete || out_of_range, next);
  });
}

}  // namespace length_converter
