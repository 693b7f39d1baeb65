// SPDX-License-Identifier: MIT
#include "dialogue.h"

#include <cstdint>

#include "read_number.h"
#include "report.h"

namespace length_converter {
namespace {

// Each screen is written by a single insertion, its texts in screen order.
constexpr const char* kUnitMenu =
    "============================\n"
    "Wybierz jednostke\n"
    "-----------------------------\n"
    " 1  - kilometry\n"
    " 2  - metry\n"
    " 3  - centymetry\n"
    " 4  - milimetry\n"
    "-----------------------------\n";
constexpr const char* kValuePrompt =
    "============================\n"
    "podaj liczbe\n";
// Written after the value is read, so it stands under the typed value.
constexpr const char* kUnderValue = "-----------------------------\n";
constexpr const char* kContinuePrompt =
    "-----------------------------\n"
    "1 - ide dalej\n"
    "2 - koniec\n";

// Flushes `out` before a read of `in`, unless `in` is no longer good: a
// read then fails at once, without waiting and without flushing, and this
// flushes nothing either. Returns false only when the flush failed. The
// read's sentry would flush `out` itself, as the stream it is tied to, but
// it goes on to wait for input after a flush that failed; flushing here
// first lets the dialogue stop at the first write that fails.
bool flush_if_input_good(const std::istream& in, std::ostream& out) {
  return !in.good() || out.flush();
}

}  // namespace

void run_dialogue(std::istream& in, std::ostream& out, ScreenClear clear_screen,
                  ExponentWidth width) {
  for (;;) {
    clear_screen(out);
    out << kUnitMenu;
    std::int32_t unit_code = 0;
    if (!flush_if_input_good(in, out) || !read_int32(in, unit_code)) return;
    const Unit unit = unit_from_code(unit_code);

    clear_screen(out);
    out << kValuePrompt;
    float source = 0;
    if (!flush_if_input_good(in, out) || !read_float(in, source)) return;
    out << kUnderValue;
    write_report(out, unit, source, width);

    out << kContinuePrompt;
    std::int32_t answer = 0;
    if (!flush_if_input_good(in, out) || !read_int32(in, answer) || answer != 1) return;
  }
}

}  // namespace length_converter
