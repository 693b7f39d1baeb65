#include "dialogue.h"

#include <cstdint>

#include "read_number.h"
#include "report.h"

namespace length_converter {
namespace {

constexpr const char* kEqualsRule = "============================\n";
constexpr const char* kHyphenRule = "-----------------------------\n";

void write_unit_menu(std::ostream& out) {
  out << kEqualsRule << "Wybierz jednostke\n"
      << kHyphenRule << " 1  - kilometry\n"
      << " 2  - metry\n"
      << " 3  - centymetry\n"
      << " 4  - milimetry\n"
      << kHyphenRule;
}

void write_continue_prompt(std::ostream& out) {
  out << kHyphenRule << "1 - ide dalej\n"
      << "2 - koniec\n";
}

}  // namespace

void run_dialogue(std::istream& in, std::ostream& out, ScreenClear clear_screen,
                  ExponentWidth width) {
  for (;;) {
    clear_screen(out);
    write_unit_menu(out);
    std::int32_t unit_code = 0;
    if (!read_int32(in, unit_code)) return;
    const Unit unit = unit_from_code(unit_code);

    clear_screen(out);
    out << kEqualsRule << "podaj liczbe\n";
    float source = 0;
    if (!read_float(in, source)) return;
    out << kHyphenRule;
    write_report(out, unit, source, width);

    write_continue_prompt(out);
    std::int32_t answer = 0;
    if (!read_int32(in, answer) || answer != 1) return;
  }
}

}  // namespace length_converter
