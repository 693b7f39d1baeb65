// SPDX-License-Identifier: MIT
// Checks the report's number text and its too-small decisions for every
// single-precision value (every bit pattern but the NaNs), or for every Nth
// pattern with --stride N, against routes of their own:
//  - number_text for both exponent widths against the C library's "%.6Lg" of
//    the value widened to long double, its exponent rewritten to three digits
//    for the three-digit width;
//  - kilometres_shown for every unit against a comparison of bit patterns
//    with the first single-precision value at or above each threshold.
// Runs on every core (or --threads N), reports progress on standard error and
// a summary on standard output; exits 1 on any mismatch.
#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "float_bits.h"
#include "number_text.h"
#include "report.h"
#include "sweep.h"

namespace {

using length_converter::bits_of;
using length_converter::ExponentWidth;
using length_converter::from_bits;
using length_converter::Unit;
using length_converter::sweep::duration_text;
namespace sweep = length_converter::sweep;

constexpr std::uint64_t kPatternCount = std::uint64_t{1} << 32;
constexpr std::uint64_t kIndicesPerTask = std::uint64_t{1} << 16;

bool is_nan_pattern(std::uint32_t bits) {
  return (bits & 0x7f800000) == 0x7f800000 && (bits & 0x007fffff) != 0;
}

// A short piece of text in a fixed buffer.
struct Text {
  char chars[48];
  std::string_view view() const { return chars; }
};

// The C library's text: the tool never sets a locale, so it formats in the C
// locale, with two exponent digits at least.
Text printf_text(float value) {
  Text text;
  std::snprintf(text.chars, sizeof text.chars, "%.6Lg", static_cast<long double>(value));
  return text;
}

// The same number with its exponent written again with three digits at least.
Text with_three_exponent_digits(const Text& two_digits) {
  Text text = two_digits;
  char* const mark = std::strchr(text.chars, 'e');
  if (mark != nullptr) {
    const long exponent = std::strtol(mark + 1, nullptr, 10);
    std::snprintf(mark, sizeof text.chars - static_cast<std::size_t>(mark - text.chars), "e%+04ld",
                  exponent);
  }
  return text;
}

// Where a report replaces kilometres below a threshold: the bits of the
// smallest single-precision value at or above it. Non-negative values are
// ordered as their bit patterns, and no negative value reaches a positive
// threshold.
struct KilometreRule {
  Unit unit;
  std::string name;
  std::optional<std::uint32_t> first_shown_bits;
};

std::uint32_t first_float_at_or_above(double threshold) {
  float candidate = static_cast<float>(threshold);
  if (static_cast<double>(candidate) < threshold) {
    candidate = std::nextafter(candidate, INFINITY);
  }
  return bits_of(candidate);
}

// The reference, written here and not taken from the program: the
// centimetre and millimetre reports show kilometres from the doubles nearest
// 0.0001 and 0.001 up, and every other report always shows them.
struct ExpectedThreshold {
  Unit unit;
  const char* report;
  double threshold;
};
constexpr ExpectedThreshold kExpectedThresholds[] = {
    {Unit::kCentimetres, "centimetre report", 0.0001},
    {Unit::kMillimetres, "millimetre report", 0.001},
};

// A rule for every unit of the program, so that a unit added there is
// checked too.
std::vector<KilometreRule> kilometre_rules() {
  std::vector<KilometreRule> rules;
  for (const Unit unit : length_converter::every_unit()) {
    KilometreRule rule{unit, "report of unit " + std::to_string(static_cast<int>(unit)),
                       std::nullopt};
    for (const ExpectedThreshold& expected : kExpectedThresholds) {
      if (expected.unit != unit) continue;
      rule.name = expected.report;
      rule.first_shown_bits = first_float_at_or_above(expected.threshold);
    }
    rules.push_back(std::move(rule));
  }
  return rules;
}

// The report of an expected threshold whose unit the program does not list
// (so that no rule checks it), or nullptr.
const char* unlisted_report(const std::vector<KilometreRule>& rules) {
  for (const ExpectedThreshold& expected : kExpectedThresholds) {
    const auto listed = [&](const KilometreRule& rule) { return rule.unit == expected.unit; };
    if (std::none_of(rules.begin(), rules.end(), listed)) return expected.report;
  }
  return nullptr;
}

bool expected_shown(const KilometreRule& rule, std::uint32_t bits) {
  if (!rule.first_shown_bits) return true;
  return (bits >> 31) == 0 && bits >= *rule.first_shown_bits;
}

// Patterns a sample must not miss: zeros, the subnormal and normal limits,
// infinities, where the text turns exponential and each threshold's edge.
std::vector<std::uint32_t> edge_patterns(const std::vector<KilometreRule>& rules) {
  std::vector<std::uint32_t> edges = {0x00000000, 0x80000000, 0x00000001, 0x007fffff, 0x00800000,
                                      0x7f7fffff, 0xff7fffff, 0x7f800000, 0xff800000};
  for (const float exponential_edge : {0.0001f, 999999.5f, 1e6f, -0.0001f, -999999.5f}) {
    const std::uint32_t bits = bits_of(exponential_edge);
    edges.insert(edges.end(), {bits - 1, bits, bits + 1});
  }
  for (const KilometreRule& rule : rules) {
    if (!rule.first_shown_bits) continue;
    const std::uint32_t bits = *rule.first_shown_bits;
    edges.insert(edges.end(), {bits - 1, bits, bits + 1, bits | 0x80000000});
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
}

// A check that failed at one pattern, with the texts of its two sides.
struct Mismatch {
  std::uint32_t bits;
  std::string check;
  std::string got;
  std::string expected;
};

using Mismatches = sweep::Mismatches<Mismatch>;

void check_value(std::uint32_t bits, const std::vector<KilometreRule>& rules,
                 Mismatches& mismatches) {
  const float value = from_bits(bits);
  const Text two_digits = printf_text(value);
  const Text three_digits = with_three_exponent_digits(two_digits);
  const struct {
    ExponentWidth width;
    const char* check;
    const Text& expected;
  } texts[] = {{ExponentWidth::kThree, "number text, three exponent digits", three_digits},
               {ExponentWidth::kTwo, "number text, two exponent digits", two_digits}};
  for (const auto& text : texts) {
    const auto got = length_converter::number_text(value, text.width);
    if (got.view() != text.expected.view()) {
      mismatches.add(
          {bits, text.check, std::string(got.view()), std::string(text.expected.view())});
    }
  }
  for (const KilometreRule& rule : rules) {
    const bool shown = length_converter::kilometres_shown(rule.unit, value);
    const bool expected = expected_shown(rule, bits);
    if (shown != expected) {
      mismatches.add({bits, "kilometres shown in the " + rule.name, shown ? "shown" : "too small",
                      expected ? "shown" : "too small"});
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = sweep::parse_options(argc, argv, kPatternCount);
  if (!options) {
    std::fprintf(stderr, "usage: %s [--stride N] [--threads N]\n", argv[0]);
    return 2;
  }
  const std::vector<KilometreRule> rules = kilometre_rules();
  if (const char* report = unlisted_report(rules)) {
    std::fprintf(stderr, "the program lists no unit for the %s\n", report);
    return 1;
  }
  Mismatches mismatches;
  std::atomic<std::uint64_t> values_checked{0};

  std::size_t edge_count = 0;
  if (options->stride > 1) {
    for (const std::uint32_t bits : edge_patterns(rules)) {
      check_value(bits, rules, mismatches);
      ++edge_count;
    }
  }
  values_checked += edge_count;

  const sweep::Plan plan{(kPatternCount + options->stride - 1) / options->stride, kIndicesPerTask,
                         options->threads, "patterns", 2};
  const double elapsed = sweep::run(plan, mismatches, [&](std::uint64_t begin, std::uint64_t end) {
    std::uint64_t checked = 0;
    for (std::uint64_t index = begin; index < end; ++index) {
      const auto bits = static_cast<std::uint32_t>(index * options->stride);
      if (is_nan_pattern(bits)) continue;
      check_value(bits, rules, mismatches);
      ++checked;
    }
    values_checked += checked;
  });

  std::string selection = "every bit pattern but the NaNs";
  if (options->stride > 1) {
    selection = "one bit pattern in " + std::to_string(options->stride) + " but the NaNs, and " +
                std::to_string(edge_count) + " edge values";
  }
  std::printf("values checked: %" PRIu64 " (%s)\nthreads: %u\ntime: %s (%.1f s)\n",
              values_checked.load(), selection.c_str(), options->threads,
              duration_text(elapsed).c_str(), elapsed);
  for (const KilometreRule& rule : rules) {
    if (rule.first_shown_bits) {
      std::printf("%s: kilometres from %.9g (bits 0x%08" PRIx32 ") up\n", rule.name.c_str(),
                  static_cast<double>(from_bits(*rule.first_shown_bits)), *rule.first_shown_bits);
    }
  }
  const std::uint64_t mismatch_count = mismatches.count();
  std::printf("mismatches: %" PRIu64 "\n", mismatch_count);
  for (const Mismatch& mismatch : mismatches.shown()) {
    std::printf("  bits 0x%08" PRIx32 " (%.9g), %s: got \"%s\", expected \"%s\"\n", mismatch.bits,
                static_cast<double>(from_bits(mismatch.bits)), mismatch.check.c_str(),
                mismatch.got.c_str(), mismatch.expected.c_str());
  }
  return mismatch_count == 0 ? 0 : 1;
}
