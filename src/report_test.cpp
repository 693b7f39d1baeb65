// SPDX-License-Identifier: MIT
#include "report.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <sstream>
#include <string>

#include "float_bits.h"
#include "screen_texts.h"

namespace length_converter {

// Shows a unit in GoogleTest's messages by its place in Unit.
void PrintTo(Unit unit, std::ostream* out) { *out << "Unit " << static_cast<int>(unit); }

namespace {

// Runs write_report into a fresh string stream, so a test compares the whole report at once:
// labels, order, line ends and numbers. The default width is why the expected exponents have three
// digits, as in "1e+006".
std::string report_for(Unit unit, float source, ExponentWidth width = ExponentWidth::kThree) {
  std::ostringstream out;
  write_report(out, unit, source, width);
  return out.str();
}

// The report the tests expect: a header, then three lines (a label and its
// number, or the too-small message), with an empty line between each two.
std::string report_text(const std::string& header, const std::string& first,
                        const std::string& second, const std::string& third) {
  // Repeats the layout that ReportText composes. A line from the helpers below already ends in a
  // line end, so the one added here makes the empty line. Nothing is added after the third, since
  // the report ends with that line's own end.
  return header + "\n" + first + "\n" + second + "\n" + third;
}

// Each label with its number, as a report line.
std::string km(const char* number) { return TEXT_LABEL_KILOMETRES + std::string(number) + "\n"; }
// The number is passed as the exact text expected, not computed, so rounding and exponent form are
// checked too.
std::string m(const char* number) { return TEXT_LABEL_METRES + std::string(number) + "\n"; }
std::string cm(const char* number) { return TEXT_LABEL_CENTIMETRES + std::string(number) + "\n"; }
std::string mm(const char* number) { return TEXT_LABEL_MILLIMETRES + std::string(number) + "\n"; }

using screen_texts::kHeader;
using screen_texts::kKilometreHeader;
using screen_texts::kTooSmall;

// The helpers in each row follow the order of that unit's lines in kLayouts, so reordering a
// layout means reordering its rows here.
TEST(Report, WritesTheConversionsOfEachUnit) {
  // Several sources sit where rounding shows. 999.9995f times 1000 is 999999.5 in single
  // precision, which six digits turn into 1e+006, while times 1e6f it is 999999488, hence
  // 9.99999e+008. 102450.5 and 102451.5 times 10 give exact ties at the sixth digit, 1024505 and
  // 1024515, and both go to the even digit: 1.0245e+006 and 1.02452e+006. 1e36f overflows to inf
  // in every line, and -0.0f keeps its sign.
  struct {
    Unit unit;
    float source;
    std::string expected;
  } cases[] = {
      {Unit::kKilometres, 1.0f,
       report_text(kKilometreHeader, m("1000"), cm("100000"), mm("1e+006"))},
      {Unit::kKilometres, -3.0f,
       report_text(kKilometreHeader, m("-3000"), cm("-300000"), mm("-3e+006"))},
      {Unit::kKilometres, 999.9995f,
       report_text(kKilometreHeader, m("1e+006"), cm("1e+008"), mm("9.99999e+008"))},
      {Unit::kKilometres, 1e36f, report_text(kKilometreHeader, m("inf"), cm("inf"), mm("inf"))},
      {Unit::kKilometres, 16777216.0f,
       report_text(kKilometreHeader, m("1.67772e+010"), cm("1.67772e+012"), mm("1.67772e+013"))},
      {Unit::kMetres, 1.0f, report_text(kHeader, km("0.001"), cm("100"), mm("1000"))},
      {Unit::kMetres, 0.001f, report_text(kHeader, km("1e-006"), cm("0.1"), mm("1"))},
      {Unit::kMetres, -0.0f, report_text(kHeader, km("-0"), cm("-0"), mm("-0"))},
      {Unit::kMetres, FLT_MAX, report_text(kHeader, km("3.40282e+035"), cm("inf"), mm("inf"))},
      // 10 / 100000 in single precision lies just below the threshold.
      {Unit::kCentimetres, 10.0f, report_text(kHeader, m("0.1"), mm("100"), kTooSmall)},
      {Unit::kCentimetres, 20.0f, report_text(kHeader, m("0.2"), mm("200"), km("0.0002"))},
      {Unit::kCentimetres, 100.0f, report_text(kHeader, m("1"), mm("1000"), km("0.001"))},
      {Unit::kCentimetres, 102450.5f,
       report_text(kHeader, m("1024.51"), mm("1.0245e+006"), km("1.02451"))},
      {Unit::kCentimetres, 102451.5f,
       report_text(kHeader, m("1024.52"), mm("1.02452e+006"), km("1.02452"))},
      {Unit::kCentimetres, 0.0f, report_text(kHeader, m("0"), mm("0"), kTooSmall)},
      {Unit::kCentimetres, -5e30f, report_text(kHeader, m("-5e+028"), mm("-5e+031"), kTooSmall)},
      // 1000 / 1000000 in single precision lies just above the threshold.
      {Unit::kMillimetres, 1000.0f, report_text(kHeader, cm("100"), m("1"), km("0.001"))},
      {Unit::kMillimetres, 999.0f, report_text(kHeader, cm("99.9"), m("0.999"), kTooSmall)},
      {Unit::kMillimetres, 1.0f, report_text(kHeader, cm("0.1"), m("0.001"), kTooSmall)},
      {Unit::kMillimetres, -1.0f, report_text(kHeader, cm("-0.1"), m("-0.001"), kTooSmall)},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row.
  for (const auto& c : cases) {
    EXPECT_EQ(report_for(c.unit, c.source), c.expected)
        << "unit " << static_cast<int>(c.unit) << ", source " << c.source;
  }
}

// Of the three values only 1e6 needs an exponent at six digits, so the width changes the last line
// alone.
TEST(Report, WritesTwoExponentDigitsWhenAsked) {
  EXPECT_EQ(report_for(Unit::kKilometres, 1.0f, ExponentWidth::kTwo),
            report_text(kKilometreHeader, m("1000"), cm("100000"), mm("1e+06")));
}

TEST(Report, ShowsKilometresFromTheThresholdUp) {
  // 0x38d1b718 and 0x3a83126f are the first single-precision values at or
  // above the doubles nearest to 0.0001 and 0.001.
  struct {
    Unit unit;
    // Given as bits so that a row can name the exact neighbour of a threshold: 0x38d1b717 and
    // 0x38d1b718 are adjacent floats. The other patterns are a negative value, the two infinities
    // and both zeros; negative infinity still counts as shown for metres, which have no threshold.
    std::uint32_t kilometre_bits;
    bool shown;
  } cases[] = {
      {Unit::kCentimetres, 0x38d1b717, false}, {Unit::kCentimetres, 0x38d1b718, true},
      {Unit::kCentimetres, 0xb8d1b718, false}, {Unit::kCentimetres, 0x7f800000, true},
      {Unit::kMillimetres, 0x3a83126e, false}, {Unit::kMillimetres, 0x3a83126f, true},
      {Unit::kMillimetres, 0x80000000, false}, {Unit::kMetres, 0xff800000, true},
      {Unit::kKilometres, 0x00000000, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kilometres_shown(c.unit, from_bits(c.kilometre_bits)), c.shown)
        << "unit " << static_cast<int>(c.unit) << ", kilometres " << std::hex << c.kilometre_bits;
  }
  // This is why the comparison is made in double: a threshold narrowed to float would equal this
  // value, which would then count as shown.
  EXPECT_EQ(bits_of(0.0001f), 0x38d1b717u);  // rounds below 0.0001, so is too small
}

// Codes 1 to 4 map to the place one lower, so 3 gives place 2, centimetres. The rest lie on both
// sides of that range and must fall back to kilometres.
TEST(Report, ChoosesTheUnitOfAMenuCode) {
  struct {
    std::int32_t code;
    Unit unit;
  } cases[] = {
      {1, Unit::kKilometres},  {2, Unit::kMetres},      {3, Unit::kCentimetres},
      {4, Unit::kMillimetres}, {0, Unit::kKilometres},  {5, Unit::kKilometres},
      {7, Unit::kKilometres},  {-2, Unit::kKilometres}, {INT32_MAX, Unit::kKilometres},
  };
  for (const auto& c : cases) EXPECT_EQ(unit_from_code(c.code), c.unit) << "code: " << c.code;
}

// Ties every_unit to unit_from_code: place i must hold the unit of code i + 1, so the two cannot
// drift apart in order.
TEST(Report, ListsEveryUnitOnceInTheOrderOfItsMenuCode) {
  const auto units = every_unit();
  for (std::size_t i = 0; i < units.size(); ++i) {
    EXPECT_EQ(units[i], unit_from_code(static_cast<std::int32_t>(i + 1))) << "place " << i;
  }
}

}  // namespace
}  // namespace length_converter
