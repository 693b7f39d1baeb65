// SPDX-License-Identifier: MIT
// Checks the number reader at every rounding boundary of single precision, or
// at every Nth with --stride N, through read_float on a stream. For each
// non-negative finite bit pattern b, and again with a minus sign:
//  - the exact decimal midpoint between b and b + 1 (at most 113 significant
//    digits) reads as the one of them with the even significand; with a
//    non-zero digit far past its last one (the 120th or 200th significant
//    digit), as b + 1; less that much (its last digit one lower, then nines
//    up to that digit), as b. Trailing zeros are added to some of them, and
//    each pattern's texts are written in one of three notations ("1.5e-3",
//    "15E-4", ".0015");
//  - std::to_chars's shortest text of b reads back as b.
// Past the largest finite value the next pattern is infinity, which a read
// clamps: from the midpoint up, the largest finite value with failbit; below
// it, the largest finite value without.
// Every read must take the whole text and set eofbit (and failbit only
// there). The midpoints are exact decimals worked out by arithmetic of this
// tool's own, which shares nothing with the reader. Runs on every core (or
// --threads N), reports progress on standard error and a summary on standard
// output; exits 1 on any mismatch.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "float_bits.h"
#include "input_buffer.h"
#include "read_number.h"
#include "sweep.h"

namespace {

using length_converter::bits_of;
using length_converter::from_bits;
using length_converter::sweep::duration_text;
namespace sweep = length_converter::sweep;

constexpr std::uint32_t kSignBit = 0x80000000;
constexpr std::uint32_t kLargestFiniteBits = 0x7f7fffff;
constexpr std::uint32_t kInfinityBits = 0x7f800000;
// One index for each non-negative finite pattern.
constexpr std::uint64_t kIndexCount = kInfinityBits;
constexpr std::uint64_t kIndicesPerTask = std::uint64_t{1} << 14;

// ---------------------------------------------------------------------------
// Exact decimals of the midpoints.

// A non-negative integer in base 10^9, least significant limb first: wide
// enough for (2m + 1) * 5^150, the longest midpoint (113 digits).
class DecimalInteger {
 public:
  static constexpr std::uint32_t kBase = 1'000'000'000;

  explicit DecimalInteger(std::uint32_t value) : limbs_{value % kBase, value / kBase} {
    size_ = limbs_[1] != 0 ? 2 : 1;
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      carry += std::uint64_t{limbs_[i]} * factor;
      limbs_[i] = static_cast<std::uint32_t>(carry % kBase);
      carry /= kBase;
    }
    while (carry != 0) {
      limbs_.at(size_++) = static_cast<std::uint32_t>(carry % kBase);
      carry /= kBase;
    }
  }

  // Writes the decimal digits, most significant first, without leading
  // zeros; returns how many.
  int write_digits(char* out) const {
    char* next = std::to_chars(out, out + 10, limbs_[size_ - 1]).ptr;
    for (int i = size_ - 2; i >= 0; --i) {
      std::uint32_t limb = limbs_[i];
      for (int digit = 8; digit >= 0; --digit) {
        next[digit] = static_cast<char>('0' + limb % 10);
        limb /= 10;
      }
      next += 9;
    }
    return static_cast<int>(next - out);
  }

 private:
  std::array<std::uint32_t, 14> limbs_{};
  int size_;
};

// value = digits * 10^exponent.
struct Decimal {
  std::array<char, 256> digits;
  int count = 0;
  int exponent = 0;
};

// The powers the midpoints are scaled by: 2^p for p >= 0, and for p < 0 5^-p,
// whose product with an integer n has the digits of n * 2^p * 10^-p.
class MidpointScales {
 public:
  static constexpr int kLowest = -150;
  static constexpr int kHighest = 103;

  MidpointScales() {
    DecimalInteger power(1);
    for (int p = 0; p <= kHighest; ++p) {
      scales_.push_back(power);
      power.multiply(2);
    }
    power = DecimalInteger(1);
    for (int p = -1; p >= kLowest; --p) {
      power.multiply(5);
      scales_.insert(scales_.begin(), power);
    }
  }

  const DecimalInteger& scale(int power_of_two) const { return scales_[power_of_two - kLowest]; }

 private:
  std::vector<DecimalInteger> scales_;
};

// The exact midpoint between the non-negative finite pattern `bits` and the
// next one: (2m + 1) * 2^(e - 1) for significand m and exponent e of `bits`.
// Its last digit is not zero.
Decimal midpoint_of(std::uint32_t bits, const MidpointScales& scales) {
  const std::uint32_t biased_exponent = bits >> 23;
  const std::uint32_t fraction = bits & 0x7fffff;
  const std::uint32_t significand = biased_exponent == 0 ? fraction : fraction | 0x800000;
  const int power_of_two =
      (biased_exponent == 0 ? -149 : static_cast<int>(biased_exponent) - 150) - 1;
  DecimalInteger value = scales.scale(power_of_two);
  value.multiply(2 * significand + 1);
  Decimal midpoint;
  midpoint.count = value.write_digits(midpoint.digits.data());
  midpoint.exponent = std::min(power_of_two, 0);
  while (midpoint.digits[midpoint.count - 1] == '0') {
    --midpoint.count;
    ++midpoint.exponent;
  }
  return midpoint;
}

// The decimal with its digits run on to `significant_digits`: zeros and a
// last 1 (just above), or a last digit one lower and nines (just below).
Decimal nudged(const Decimal& midpoint, int significant_digits, bool up) {
  Decimal result = midpoint;
  const int added = significant_digits - midpoint.count;
  std::fill_n(result.digits.begin() + midpoint.count, added, up ? '0' : '9');
  if (up) {
    result.digits[significant_digits - 1] = '1';
  } else {
    --result.digits[midpoint.count - 1];
  }
  result.count = significant_digits;
  result.exponent -= added;
  return result;
}

// The same value with `zeros` more digits, all zero.
Decimal with_trailing_zeros(const Decimal& number, int zeros) {
  Decimal result = number;
  std::fill_n(result.digits.begin() + number.count, zeros, '0');
  result.count += zeros;
  result.exponent -= zeros;
  return result;
}

// ---------------------------------------------------------------------------
// Texts.

// The ways a decimal is written: "1.25e-3", "125E-5", "0.00125" (".00125").
enum class Notation { kScientific, kWholeDigits, kPositional };

// A number's text in a fixed buffer.
struct Text {
  std::array<char, 512> chars;
  std::size_t size = 0;
  std::string_view view() const { return {chars.data(), size}; }
};

class TextWriter {
 public:
  explicit TextWriter(Text& text) : text_(text) { text_.size = 0; }
  void put(char c) { text_.chars[text_.size++] = c; }
  void put(const char* chars, int count) {
    std::copy_n(chars, count, text_.chars.begin() + static_cast<std::ptrdiff_t>(text_.size));
    text_.size += static_cast<std::size_t>(count);
  }
  void put_zeros(int count) {
    for (int i = 0; i < count; ++i) put('0');
  }
  void put_number(int number) {
    char* const begin = text_.chars.data() + text_.size;
    text_.size =
        static_cast<std::size_t>(std::to_chars(begin, begin + 12, number).ptr - text_.chars.data());
  }

 private:
  Text& text_;
};

void write_decimal(const Decimal& number, bool negative, Notation notation, Text& text) {
  TextWriter out(text);
  if (negative) out.put('-');
  const char* const digits = number.digits.data();
  const int count = number.count;
  switch (notation) {
    case Notation::kScientific:
      out.put(digits[0]);
      if (count > 1) {
        out.put('.');
        out.put(digits + 1, count - 1);
      }
      out.put('e');
      out.put_number(number.exponent + count - 1);
      break;
    case Notation::kWholeDigits:
      out.put(digits, count);
      out.put('E');
      out.put_number(number.exponent);
      break;
    case Notation::kPositional:
      if (number.exponent >= 0) {
        out.put(digits, count);
        out.put_zeros(number.exponent);
      } else if (count + number.exponent > 0) {
        const int whole = count + number.exponent;
        out.put(digits, whole);
        out.put('.');
        out.put(digits + whole, count - whole);
      } else {
        out.put('.');
        out.put_zeros(-(count + number.exponent));
        out.put(digits, count);
      }
      break;
  }
}

void write_shortest(float value, Text& text) {
  text.size = static_cast<std::size_t>(
      std::to_chars(text.chars.data(), text.chars.data() + text.chars.size(), value).ptr -
      text.chars.data());
}

// ---------------------------------------------------------------------------
// Reading.

// Hands out one text from memory. It is the program's own kind of buffer,
// whose get area the reader takes characters from in place, as it reads
// standard input.
class TextBuffer : public length_converter::InPlaceBuffer {
 public:
  void reset(Text& text) {
    setg(text.chars.data(), text.chars.data(), text.chars.data() + text.size);
  }
  std::ptrdiff_t unread() const { return end() - next(); }
};

// What a read gave, or is expected to give.
struct Outcome {
  bool stored = true;
  std::uint32_t bits = 0;
  bool failed = false;
  bool ended = true;
  std::ptrdiff_t unread = 0;

  bool operator==(const Outcome& other) const {
    return stored == other.stored && bits == other.bits && failed == other.failed &&
           ended == other.ended && unread == other.unread;
  }

  std::string describe() const {
    if (!stored) return "nothing stored";
    char line[96];
    std::snprintf(line, sizeof line, "0x%08" PRIx32 " (%.9g)%s%s", bits,
                  static_cast<double>(from_bits(bits)), failed ? " failbit" : "",
                  ended ? " eofbit" : "");
    std::string result = line;
    if (unread != 0) result += ", " + std::to_string(unread) + " characters unread";
    return result;
  }
};

// One stream over one buffer for the whole run, reset for each text.
class Reader {
 public:
  Reader() : stream_(&buffer_) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  Outcome read(Text& text) {
    buffer_.reset(text);
    stream_.clear();
    float value = 0;
    Outcome outcome;
    outcome.stored = length_converter::read_float(stream_, value);
    outcome.bits = bits_of(value);
    outcome.failed = stream_.fail();
    outcome.ended = stream_.eof();
    outcome.unread = buffer_.unread();
    return outcome;
  }

 private:
  TextBuffer buffer_;
  std::istream stream_;
};

// A finite value read back exactly; the pattern of infinity is clamped to the
// largest finite value of its sign, with failbit.
Outcome expected_read(std::uint32_t bits) {
  Outcome outcome;
  if ((bits & ~kSignBit) == kInfinityBits) {
    outcome.bits = bits - 1;
    outcome.failed = true;
  } else {
    outcome.bits = bits;
  }
  return outcome;
}

// ---------------------------------------------------------------------------
// The checks.

// A read that gave what it should not: the text read, what the read gave and
// what it should have given.
struct Mismatch {
  std::uint32_t bits;
  std::string check;
  std::string text;
  std::string got;
  std::string expected;
};

using Mismatches = sweep::Mismatches<Mismatch>;

// A reader, the text it is given, and a count of its reads.
struct Worker {
  Reader reader;
  Text text;
  std::uint64_t reads = 0;
};

void check_read(std::uint32_t bits, const char* check, Worker& worker, const Outcome& expected,
                Mismatches& mismatches) {
  const Outcome got = worker.reader.read(worker.text);
  ++worker.reads;
  if (!(got == expected)) {
    mismatches.add(
        {bits, check, std::string(worker.text.view()), got.describe(), expected.describe()});
  }
}

// The texts around the midpoint above the non-negative finite pattern `bits`,
// of both signs, and the shortest texts of `bits` and its negation. The
// notation, where the digit past the midpoint goes (among the digits the
// reader keeps or past them) and whether zeros follow vary with the pattern,
// independently of its parity, so that each kind of text meets both ties.
void check_pattern(std::uint32_t bits, const MidpointScales& scales, Worker& worker,
                   Mismatches& mismatches) {
  const Decimal exact_midpoint = midpoint_of(bits, scales);
  const int nudged_digits = (bits >> 1) % 2 == 0 ? 200 : 120;
  Decimal midpoint = exact_midpoint;
  Decimal above = nudged(exact_midpoint, nudged_digits, /*up=*/true);
  Decimal below = nudged(exact_midpoint, nudged_digits, /*up=*/false);
  if ((bits >> 2) % 2 != 0) {
    midpoint = with_trailing_zeros(midpoint, nudged_digits - midpoint.count);
    above = with_trailing_zeros(above, 3);
    below = with_trailing_zeros(below, 3);
  }
  const auto notation = static_cast<Notation>(bits % 3);
  const std::uint32_t even = (bits % 2 == 0) ? bits : bits + 1;
  for (const std::uint32_t sign : {std::uint32_t{0}, kSignBit}) {
    const bool negative = sign != 0;
    write_decimal(midpoint, negative, notation, worker.text);
    check_read(bits | sign, "midpoint", worker, expected_read(even | sign), mismatches);
    write_decimal(above, negative, notation, worker.text);
    check_read(bits | sign, "just above the midpoint", worker, expected_read((bits + 1) | sign),
               mismatches);
    write_decimal(below, negative, notation, worker.text);
    check_read(bits | sign, "just below the midpoint", worker, expected_read(bits | sign),
               mismatches);
    write_shortest(from_bits(bits | sign), worker.text);
    check_read(bits | sign, "shortest text", worker, expected_read(bits | sign), mismatches);
  }
}

// Texts at and beyond the midpoint above the largest finite value that only
// a fixed text gives: the pattern of infinity's own value, 2^128, and more.
void check_overflow_texts(Worker& worker, Mismatches& mismatches) {
  for (const char* const magnitude :
       {"340282366920938463463374607431768211456", "1e39", "9e999999999999999999"}) {
    for (const std::uint32_t sign : {std::uint32_t{0}, kSignBit}) {
      const std::string text = (sign != 0 ? "-" : "") + std::string(magnitude);
      std::copy(text.begin(), text.end(), worker.text.chars.begin());
      worker.text.size = text.size();
      check_read(kInfinityBits | sign, "beyond the largest value", worker,
                 expected_read(kInfinityBits | sign), mismatches);
    }
  }
}

// The arithmetic of the midpoints, tried on the longest one: (2^25 - 1) * 2^-150.
void check_reference(const MidpointScales& scales, Mismatches& mismatches) {
  constexpr std::string_view kLongest =
      "2.3509886315796517996966195282580121911415245495310779491917148247034203244199002114100949"
      "256680905818939208984375e-38";
  Text text;
  write_decimal(midpoint_of(0x00ffffff, scales), false, Notation::kScientific, text);
  if (text.view() != kLongest) {
    mismatches.add({0x00ffffff, "the tool's own midpoint arithmetic", "", std::string(text.view()),
                    std::string(kLongest)});
  }
}

// Patterns a sample must not miss: zero, the subnormal and normal limits, the
// longest midpoint, 1, 2^24, the powers of ten the reader's quick route ends
// at, and the largest finite value, whose upper neighbour is infinity.
std::vector<std::uint32_t> edge_patterns() {
  std::vector<std::uint32_t> edges = {0x00000000, 0x00000001, 0x007ffffe,
                                      0x007fffff, 0x00800000, 0x00ffffff,
                                      0x01000000, 0x7f7ffffe, kLargestFiniteBits};
  for (const float value : {1.0f, 16777216.0f, 1e7f, 1e10f, 1e-10f, 1e-7f}) {
    const std::uint32_t bits = bits_of(value);
    edges.insert(edges.end(), {bits - 1, bits, bits + 1});
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = sweep::parse_options(argc, argv, kIndexCount);
  if (!options) {
    std::fprintf(stderr, "usage: %s [--stride N] [--threads N]\n", argv[0]);
    return 2;
  }
  const MidpointScales scales;
  Mismatches mismatches;
  check_reference(scales, mismatches);

  std::atomic<std::uint64_t> patterns_checked{0};
  std::atomic<std::uint64_t> reads{0};

  {
    Worker worker;
    std::uint64_t edge_count = 0;
    if (options->stride > 1) {
      for (const std::uint32_t bits : edge_patterns()) {
        check_pattern(bits, scales, worker, mismatches);
        ++edge_count;
      }
    }
    check_overflow_texts(worker, mismatches);
    patterns_checked += edge_count;
    reads += worker.reads;
  }

  const sweep::Plan plan{(kIndexCount + options->stride - 1) / options->stride, kIndicesPerTask,
                         options->threads, "patterns", 3};
  const double elapsed = sweep::run(plan, mismatches, [&](std::uint64_t begin, std::uint64_t end) {
    // One a thread for the whole run: one made for each task ran slower.
    thread_local Worker worker;
    worker.reads = 0;
    for (std::uint64_t index = begin; index < end; ++index) {
      const auto bits = static_cast<std::uint32_t>(index * options->stride);
      check_pattern(bits, scales, worker, mismatches);
    }
    patterns_checked += end - begin;
    reads += worker.reads;
  });

  std::string selection = "every non-negative finite pattern";
  if (options->stride > 1) {
    selection = "one non-negative finite pattern in " + std::to_string(options->stride) + ", and " +
                std::to_string(edge_patterns().size()) + " edge patterns";
  }
  std::printf(
      "patterns checked: %" PRIu64
      " (%s), each with its negation: the midpoint above it, just above and just below it, and "
      "its shortest text\nreads: %" PRIu64 "\nthreads: %u\ntime: %s (%.1f s)\n",
      patterns_checked.load(), selection.c_str(), reads.load(), options->threads,
      duration_text(elapsed).c_str(), elapsed);
  const std::uint64_t mismatch_count = mismatches.count();
  std::printf("mismatches: %" PRIu64 "\n", mismatch_count);
  for (const Mismatch& mismatch : mismatches.shown()) {
    std::printf("  bits 0x%08" PRIx32 ", %s: \"%s\" read as %s, expected %s\n", mismatch.bits,
                mismatch.check.c_str(), mismatch.text.c_str(), mismatch.got.c_str(),
                mismatch.expected.c_str());
  }
  return mismatch_count == 0 ? 0 : 1;
}
