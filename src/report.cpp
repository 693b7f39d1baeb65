// SPDX-License-Identifier: MIT
#include "report.h"

#include <cassert>
#include <cfloat>
#include <cstring>
#include <string_view>

// The converted values must each be rounded to single precision by one
// operation; wider evaluation or reciprocal multiplication would change them.
#if defined(__FAST_MATH__) || (FLT_EVAL_METHOD != 0 && FLT_EVAL_METHOD != -1)
#error "single-precision arithmetic must round after every operation"
#endif

namespace length_converter {
namespace {

struct Conversion {
  const char* label;
  bool divides;  // source / factor, otherwise source * factor
  float factor;

  float apply(float source) const { return divides ? source / factor : source * factor; }
};

struct ReportLayout {
  const char* header;
  Conversion lines[3];
  // Where positive, the third line gives kilometres and yields to the
  // too-small message below this value.
  double kilometre_threshold;
};

constexpr const char* kTooSmallMessage = "Kilometry: Za malo aby wyswietlic\n";

// Indexed by Unit.
constexpr ReportLayout kLayouts[] = {
    {"Jednostki\n ",
     {{"metry:", false, 1000.0f}, {"centymetry:", false, 100000.0f}, {"milimetry:", false, 1e6f}},
     0.0},
    {"Jednostki \n",
     {{"kilometry:", true, 1000.0f},
      {"centymetry:", false, 100.0f},
      {"milimetry:", false, 1000.0f}},
     0.0},
    {"Jednostki \n",
     {{"metry:", true, 100.0f}, {"milimetry:", false, 10.0f}, {"kilometry:", true, 100000.0f}},
     0.0001},
    {"Jednostki \n",
     {{"centymetry:", true, 10.0f}, {"metry:", true, 1000.0f}, {"kilometry:", true, 1e6f}},
     0.001},
};

// The whole report, composed before it is written: one stream insertion
// per piece would cost more than the arithmetic and formatting together.
class ReportText {
 public:
  void append(std::string_view piece) {
    assert(piece.size() <= sizeof chars_ - size_);
    std::memcpy(chars_ + size_, piece.data(), piece.size());
    size_ += piece.size();
  }

  void append_line(const char* label, float value, ExponentWidth width) {
    append(label);
    append(number_text(value, width).view());
    append("\n");
  }

  std::string_view view() const { return {chars_, size_}; }

 private:
  // The longest report: a 12-character header, three lines of at most 25
  // characters (an 11-character label, a 13-character number) and two line ends.
  char chars_[128];
  std::size_t size_ = 0;
};

}  // namespace

Unit unit_from_code(std::int32_t code) {
  switch (code) {
    case 2:
      return Unit::kMetres;
    case 3:
      return Unit::kCentimetres;
    case 4:
      return Unit::kMillimetres;
    default:
      return Unit::kKilometres;
  }
}

bool kilometres_shown(Unit unit, float kilometres) {
  const double threshold = kLayouts[static_cast<int>(unit)].kilometre_threshold;
  // Compared in extended precision, as the value is held; the float widens
  // exactly, so the comparison is exact.
  return !(threshold > 0 &&
           static_cast<long double>(kilometres) < static_cast<long double>(threshold));
}

void write_report(std::ostream& out, Unit unit, float source, ExponentWidth width) {
  const ReportLayout& layout = kLayouts[static_cast<int>(unit)];
  const Conversion& last = layout.lines[2];
  ReportText text;
  text.append(layout.header);
  text.append("\n");
  text.append_line(layout.lines[0].label, layout.lines[0].apply(source), width);
  text.append("\n");
  text.append_line(layout.lines[1].label, layout.lines[1].apply(source), width);
  text.append("\n");
  const float last_value = last.apply(source);
  if (kilometres_shown(unit, last_value)) {
    text.append_line(last.label, last_value, width);
  } else {
    text.append(kTooSmallMessage);
  }
  out << text.view();
}

}  // namespace length_converter
