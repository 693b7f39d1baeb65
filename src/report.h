// SPDX-License-Identifier: MIT
// The conversion table and the result report written after each length.
#ifndef LENGTH_CONVERTER_REPORT_H_
#define LENGTH_CONVERTER_REPORT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>

#include "number_text.h"

namespace length_converter {

// The units in the order of their menu codes; the report table follows it.
// kCount stays last and is no unit (the functions below must not be given
// it): it counts the units before it, so that a unit without its row in the
// report table does not compile.
enum class Unit { kKilometres, kMetres, kCentimetres, kMillimetres, kCount };

// How many units there are.
inline constexpr std::size_t kUnitCount = static_cast<std::size_t>(Unit::kCount);

// Every unit, in the order of Unit, for code that goes through them all.
constexpr std::array<Unit, kUnitCount> every_unit() {
  std::array<Unit, kUnitCount> units{};
  for (std::size_t i = 0; i < kUnitCount; ++i) units[i] = static_cast<Unit>(i);
  return units;
}

// The unit of a menu code, which is the unit's place in Unit counted from 1
// (2 metres, 3 centimetres, 4 millimetres); kilometres for 1 and every other
// code.
Unit unit_from_code(std::int32_t code);

// Whether the report for `unit` writes a kilometre value of `kilometres`
// rather than the too-small message; true for units without a threshold.
bool kilometres_shown(Unit unit, float kilometres);

// Writes the report for `source` given in `unit`: a header, then the length
// in every other unit, each a single single-precision operation on
// `source`. In the centimetre and millimetre reports a kilometre value below
// the unit's threshold is replaced by a fixed message. Cannot fail.
void write_report(std::ostream& out, Unit unit, float source, ExponentWidth width);

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_REPORT_H_
