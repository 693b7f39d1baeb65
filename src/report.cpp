#include "report.h"

#include <cfloat>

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

void write_line(std::ostream& out, const char* label, float value, ExponentWidth width) {
  out << label << number_text(value, width).view() << '\n';
}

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
  out << layout.header << '\n';
  write_line(out, layout.lines[0].label, layout.lines[0].apply(source), width);
  out << '\n';
  write_line(out, layout.lines[1].label, layout.lines[1].apply(source), width);
  out << '\n';
  const float last_value = last.apply(source);
  if (kilometres_shown(unit, last_value)) {
    write_line(out, last.label, last_value, width);
  } else {
    out << kTooSmallMessage;
  }
}

}  // namespace length_converter
