// SPDX-License-Identifier: MIT
#include "report.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>

#include "single_precision.h"

namespace length_converter {
namespace {

enum class Operation { kTimes, kDividedBy };

// One line of a report: the label and the single-precision operation that
// turns the source value into the line's value.
struct Conversion {
  std::string_view label;
  Operation operation;
  float factor;

  float apply(float source) const {
    return operation == Operation::kTimes ? source * factor : source / factor;
  }
};

// A report gives the length in every unit but its own.
constexpr std::size_t kLineCount = kUnitCount - 1;

struct ReportLayout {
  Unit unit;
  std::string_view header;
  // In the report's order, which differs from unit to unit.
  Conversion lines[kLineCount];
  // Where set, the last line gives kilometres and yields to the too-small
  // message when its value lies below this threshold.
  std::optional<double> too_small_below;
};

constexpr std::string_view kTooSmallMessage = "Kilometry: Za malo aby wyswietlic\n";
constexpr auto kTimes = Operation::kTimes;
constexpr auto kDividedBy = Operation::kDividedBy;

// The conversion table, one entry per unit in the order of Unit. Every
// header is followed by a line end: the kilometre report's "Jednostki\n "
// thus makes the word a line of its own and then a line holding one space,
// where the others' "Jednostki \n" makes a line with a trailing space and
// then an empty line.
constexpr ReportLayout kLayouts[] = {
    {Unit::kKilometres,
     "Jednostki\n ",
     {{"metry:", kTimes, 1000.0f},
      {"centymetry:", kTimes, 100000.0f},
      {"milimetry:", kTimes, 1e6f}},
     std::nullopt},
    {Unit::kMetres,
     "Jednostki \n",
     {{"kilometry:", kDividedBy, 1000.0f},
      {"centymetry:", kTimes, 100.0f},
      {"milimetry:", kTimes, 1000.0f}},
     std::nullopt},
    {Unit::kCentimetres,
     "Jednostki \n",
     {{"metry:", kDividedBy, 100.0f},
      {"milimetry:", kTimes, 10.0f},
      {"kilometry:", kDividedBy, 100000.0f}},
     0.0001},
    {Unit::kMillimetres,
     "Jednostki \n",
     {{"centymetry:", kDividedBy, 10.0f},
      {"metry:", kDividedBy, 1000.0f},
      {"kilometry:", kDividedBy, 1e6f}},
     0.001},
};

// Each entry sits at the index of its unit, every unit has one, and each
// line has a label and a factor: an entry or a line left out of the table
// would otherwise be filled with zeros.
constexpr bool layouts_follow_units() {
  for (std::size_t i = 0; i < std::size(kLayouts); ++i) {
    if (kLayouts[i].unit != static_cast<Unit>(i)) return false;
    for (const Conversion& line : kLayouts[i].lines) {
      if (line.label.empty() || !(line.factor > 0)) return false;
    }
  }
  return std::size(kLayouts) == kUnitCount;
}
static_assert(
    layouts_follow_units(),
    "kLayouts must hold one entry per Unit, in its order, with a line for every other unit");

const ReportLayout& layout_of(Unit unit) { return kLayouts[static_cast<std::size_t>(unit)]; }

// The longest text a report can hold: a header and a line end, then its
// lines (a label, a number and a line end, or the too-small message) with a
// line end between each two.
constexpr std::size_t longest_report() {
  std::size_t header = 0;
  std::size_t line = kTooSmallMessage.size();
  for (const ReportLayout& layout : kLayouts) {
    header = std::max(header, layout.header.size());
    for (const Conversion& conversion : layout.lines) {
      line = std::max(line, conversion.label.size() + NumberText::kCapacity + 1);
    }
  }
  return header + 1 + kLineCount * line + (kLineCount - 1);
}

// Whether a kilometre value is written rather than the too-small message.
// Compared in double: the float converts to double exactly, and the
// threshold is a double (the one nearest 0.0001 or 0.001), so the
// comparison is exact, as one in extended precision would be.
bool kilometres_shown(const ReportLayout& layout, float kilometres) {
  const std::optional<double>& threshold = layout.too_small_below;
  return !threshold || !(static_cast<double>(kilometres) < *threshold);
}

// The whole report, composed before it is written: one stream insertion per
// piece would cost more than the arithmetic and formatting together. Only the
// constructor fills the buffer, with the pieces longest_report counts, so it
// cannot overflow.
class ReportText {
 public:
  ReportText(const ReportLayout& layout, float source, ExponentWidth width) {
    append(layout.header);
    append("\n");
    const Conversion& last = layout.lines[kLineCount - 1];
    for (const Conversion* line = layout.lines; line != &last; ++line) {
      append_line(*line, line->apply(source), width);
      append("\n");
    }
    const float last_value = last.apply(source);
    if (kilometres_shown(layout, last_value)) {
      append_line(last, last_value, width);
    } else {
      append(kTooSmallMessage);
    }
  }

  std::string_view view() const { return {chars_, size_}; }

 private:
  void append(std::string_view piece) {
    std::memcpy(chars_ + size_, piece.data(), piece.size());
    size_ += piece.size();
  }

  void append_line(const Conversion& line, float value, ExponentWidth width) {
    append(line.label);
    append(number_text(value, width).view());
    append("\n");
  }

  char chars_[longest_report()];
  std::size_t size_ = 0;
};

}  // namespace

Unit unit_from_code(std::int32_t code) {
  if (code < 1 || code > static_cast<std::int32_t>(kUnitCount)) return Unit::kKilometres;
  return static_cast<Unit>(code - 1);
}

bool kilometres_shown(Unit unit, float kilometres) {
  return kilometres_shown(layout_of(unit), kilometres);
}

void write_report(std::ostream& out, Unit unit, float source, ExponentWidth width) {
  out << ReportText(layout_of(unit), source, width).view();
}

}  // namespace length_converter
