// SPDX-License-Identifier: MIT
// The conversion table and the result report written after each length.
#ifndef LENGTH_CONVERTER_REPORT_H_
#define LENGTH_CONVERTER_REPORT_H_

#include <cstdint>
#include <ostream>

#include "number_text.h"

namespace length_converter {

// The units in the order of their menu codes; the report table follows it.
enum class Unit { kKilometres, kMetres, kCentimetres, kMillimetres };

// The unit of a menu code: 2 metres, 3 centimetres, 4 millimetres, and
// kilometres for 1 and every other code.
Unit unit_from_code(std::int32_t code);

// Whether the report for `unit` writes a kilometre value of `kilometres`
// rather than the too-small message; true for units without a threshold.
bool kilometres_shown(Unit unit, float kilometres);

// Writes the report for `source` given in `unit`: a header, then the length
// in the other three units, each a single single-precision operation on
// `source`. In the centimetre and millimetre reports a kilometre value below
// the unit's threshold is replaced by a fixed message. Cannot fail.
void write_report(std::ostream& out, Unit unit, float source, ExponentWidth width);

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_REPORT_H_
