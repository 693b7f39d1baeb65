// SPDX-License-Identifier: MIT
#include "report.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <sstream>
#include <string>

#include "float_bits.h"

namespace length_converter {
namespace {

std::string report_for(Unit unit, float source, ExponentWidth width = ExponentWidth::kThree) {
  std::ostringstream out;
  write_report(out, unit, source, width);
  return out.str();
}

constexpr const char* kKilometreHeader = "Jednostki\n \n";
constexpr const char* kHeader = "Jednostki \n\n";
constexpr const char* kTooSmall = "Kilometry: Za malo aby wyswietlic\n";

TEST(Report, WritesTheConversionsOfEachUnit) {
  struct {
    Unit unit;
    float source;
    std::string expected;
  } cases[] = {
      {Unit::kKilometres, 1.0f,
       std::string(kKilometreHeader) + "metry:1000\n\ncentymetry:100000\n\nmilimetry:1e+006\n"},
      {Unit::kKilometres, -3.0f,
       std::string(kKilometreHeader) + "metry:-3000\n\ncentymetry:-300000\n\nmilimetry:-3e+006\n"},
      {Unit::kKilometres, 999.9995f,
       std::string(kKilometreHeader) +
           "metry:1e+006\n\ncentymetry:1e+008\n\nmilimetry:9.99999e+008\n"},
      {Unit::kKilometres, 1e36f,
       std::string(kKilometreHeader) + "metry:inf\n\ncentymetry:inf\n\nmilimetry:inf\n"},
      {Unit::kKilometres, 16777216.0f,
       std::string(kKilometreHeader) +
           "metry:1.67772e+010\n\ncentymetry:1.67772e+012\n\nmilimetry:1.67772e+013\n"},
      {Unit::kMetres, 1.0f,
       std::string(kHeader) + "kilometry:0.001\n\ncentymetry:100\n\nmilimetry:1000\n"},
      {Unit::kMetres, 0.001f,
       std::string(kHeader) + "kilometry:1e-006\n\ncentymetry:0.1\n\nmilimetry:1\n"},
      {Unit::kMetres, -0.0f,
       std::string(kHeader) + "kilometry:-0\n\ncentymetry:-0\n\nmilimetry:-0\n"},
      {Unit::kMetres, FLT_MAX,
       std::string(kHeader) + "kilometry:3.40282e+035\n\ncentymetry:inf\n\nmilimetry:inf\n"},
      // 10 / 100000 in single precision lies just below the threshold.
      {Unit::kCentimetres, 10.0f,
       std::string(kHeader) + "metry:0.1\n\nmilimetry:100\n\n" + kTooSmall},
      {Unit::kCentimetres, 20.0f,
       std::string(kHeader) + "metry:0.2\n\nmilimetry:200\n\nkilometry:0.0002\n"},
      {Unit::kCentimetres, 100.0f,
       std::string(kHeader) + "metry:1\n\nmilimetry:1000\n\nkilometry:0.001\n"},
      {Unit::kCentimetres, 102450.5f,
       std::string(kHeader) + "metry:1024.51\n\nmilimetry:1.0245e+006\n\nkilometry:1.02451\n"},
      {Unit::kCentimetres, 102451.5f,
       std::string(kHeader) + "metry:1024.52\n\nmilimetry:1.02452e+006\n\nkilometry:1.02452\n"},
      {Unit::kCentimetres, 0.0f, std::string(kHeader) + "metry:0\n\nmilimetry:0\n\n" + kTooSmall},
      {Unit::kCentimetres, -5e30f,
       std::string(kHeader) + "metry:-5e+028\n\nmilimetry:-5e+031\n\n" + kTooSmall},
      // 1000 / 1000000 in single precision lies just above the threshold.
      {Unit::kMillimetres, 1000.0f,
       std::string(kHeader) + "centymetry:100\n\nmetry:1\n\nkilometry:0.001\n"},
      {Unit::kMillimetres, 999.0f,
       std::string(kHeader) + "centymetry:99.9\n\nmetry:0.999\n\n" + kTooSmall},
      {Unit::kMillimetres, 1.0f,
       std::string(kHeader) + "centymetry:0.1\n\nmetry:0.001\n\n" + kTooSmall},
      {Unit::kMillimetres, -1.0f,
       std::string(kHeader) + "centymetry:-0.1\n\nmetry:-0.001\n\n" + kTooSmall},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(report_for(c.unit, c.source), c.expected)
        << "unit " << static_cast<int>(c.unit) << ", source " << c.source;
  }
}

TEST(Report, WritesTwoExponentDigitsWhenAsked) {
  EXPECT_EQ(report_for(Unit::kKilometres, 1.0f, ExponentWidth::kTwo),
            std::string(kKilometreHeader) + "metry:1000\n\ncentymetry:100000\n\nmilimetry:1e+06\n");
}

TEST(Report, ShowsKilometresFromTheThresholdUp) {
  // 0x38d1b718 and 0x3a83126f are the first single-precision values at or
  // above the doubles nearest to 0.0001 and 0.001.
  struct {
    Unit unit;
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
  EXPECT_EQ(bits_of(0.0001f), 0x38d1b717u);  // rounds below 0.0001, so is too small
}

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

}  // namespace
}  // namespace length_converter
