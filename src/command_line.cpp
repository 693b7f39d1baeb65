// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <istream>
#include <iterator>
#include <string>

#include "input_buffer.h"
#include "read_number.h"
#include "report.h"

namespace length_converter {
namespace {

// The name of each unit on the command line, in the order of Unit.
struct UnitSymbol {
  Unit unit;
  std::string_view symbol;
};

constexpr UnitSymbol kUnitSymbols[] = {
    {Unit::kKilometres, "km"},
    {Unit::kMetres, "m"},
    {Unit::kCentimetres, "cm"},
    {Unit::kMillimetres, "mm"},
};

// A unit added to Unit without its symbol here fails to build.
constexpr bool symbols_follow_units() {
  for (std::size_t i = 0; i < std::size(kUnitSymbols); ++i) {
    if (kUnitSymbols[i].unit != static_cast<Unit>(i) || kUnitSymbols[i].symbol.empty()) {
      return false;
    }
  }
  return std::size(kUnitSymbols) == kUnitCount;
}
static_assert(symbols_follow_units(), "kUnitSymbols must hold one symbol per Unit, in its order");

constexpr std::string_view kProgram = "length-converter: ";
constexpr std::string_view kTryHelp = "; try 'length-converter --help'\n";

// The usage, in two pieces around the list of unit symbols.
constexpr std::string_view kUsageBeforeUnits =
    "Usage: length-converter [--help | --version]\n"
    "       length-converter [--] VALUE UNIT\n"
    "       length-converter [--] VALUEUNIT\n"
    "Converts a length between kilometres, metres, centimetres and millimetres.\n"
    "With no argument it starts an interactive dialogue in Polish, on standard\n"
    "input and output. Given a VALUE and its UNIT (";
constexpr std::string_view kUsageAfterUnits =
    "), it writes\n"
    "the dialogue's report of that length at once and exits.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and the licence and exit\n"
    "  --         end the options (a value such as -3 needs none)\n"
    "\n"
    "Example: length-converter 2.5 km (or 2.5km)\n"
    "\n"
    "The manual: man length-converter (on Windows, README.txt beside the program)\n";

constexpr std::string_view kLicence = "Licence: MIT, with no warranty.\n";

// Writes "km, m, cm or mm".
void write_unit_list(std::ostream& out) {
  const std::size_t last = std::size(kUnitSymbols) - 1;
  for (std::size_t i = 0; i < last; ++i) {
    out << kUnitSymbols[i].symbol << (i + 1 < last ? ", " : " or ");
  }
  out << kUnitSymbols[last].symbol;
}

const UnitSymbol* unit_named(std::string_view name) {
  for (const UnitSymbol& unit : kUnitSymbols) {
    if (unit.symbol == name) return &unit;
  }
  return nullptr;
}

// The lead bytes of well-formed UTF-8 and the range of the byte after each
// (Unicode's table of well-formed byte sequences: no overlong form, no
// surrogate, nothing past U+10FFFF); every later byte is 0x80 to 0xbf.
struct Utf8Lead {
  unsigned char first;
  unsigned char last;
  unsigned char length;
  unsigned char second_low;
  unsigned char second_high;
};

constexpr Utf8Lead kUtf8Leads[] = {
    {0xc2, 0xdf, 2, 0x80, 0xbf}, {0xe0, 0xe0, 3, 0xa0, 0xbf}, {0xe1, 0xec, 3, 0x80, 0xbf},
    {0xed, 0xed, 3, 0x80, 0x9f}, {0xee, 0xef, 3, 0x80, 0xbf}, {0xf0, 0xf0, 4, 0x90, 0xbf},
    {0xf1, 0xf3, 4, 0x80, 0xbf}, {0xf4, 0xf4, 4, 0x80, 0x8f},
};

// The length of the well-formed UTF-8 sequence of two to four bytes that
// `text` starts with, or 0.
std::size_t utf8_sequence_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (const Utf8Lead& lead : kUtf8Leads) {
    if (byte(0) < lead.first || byte(0) > lead.last) continue;
    if (text.size() < lead.length || byte(1) < lead.second_low || byte(1) > lead.second_high) {
      return 0;
    }
    for (std::size_t i = 2; i < lead.length; ++i) {
      if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    }
    return lead.length;
  }
  return 0;
}

void write_escaped(std::ostream& err, std::string_view bytes) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    err << "\\x" << kHexDigits[byte >> 4] << kHexDigits[byte & 0xf];
  }
}

// Writes `argument` with its control characters as \xHH: a line feed, an
// escape sequence or an 8-bit control (0x80 to 0x9f, alone or as a UTF-8
// character) would otherwise break the line or act on the terminal. Other
// UTF-8 characters ("ł") and other bytes are written as they are.
void write_visibly(std::ostream& err, std::string_view argument) {
  while (!argument.empty()) {
    const auto byte = static_cast<unsigned char>(argument[0]);
    // A byte alone, or a UTF-8 character whole.
    const std::size_t length = std::max<std::size_t>(1, utf8_sequence_length(argument));
    // U+0080 to U+009F are the 8-bit controls written as UTF-8.
    const bool control =
        byte < 0x20 || byte == 0x7f || (byte >= 0x80 && byte <= 0x9f) ||
        (length == 2 && byte == 0xc2 && static_cast<unsigned char>(argument[1]) <= 0x9f);
    if (control) {
      write_escaped(err, argument.substr(0, length));
    } else {
      err << argument.substr(0, length);
    }
    argument.remove_prefix(length);
  }
}

// Writes "length-converter: " `before` 'argument' `after`: a refusal.
int refuse(std::ostream& err, std::string_view before, std::string_view argument,
           std::string_view after) {
  err << kProgram << before << '\'';
  write_visibly(err, argument);
  err << '\'' << after;
  return 2;
}

enum class ValueRead { kRead, kNotANumber, kBeyondRange };

// An argument as a stream buffer, its characters taken in place by the
// reader. A std::istringstream would copy it, and would bring
// std::stringbuf into the WebAssembly module, whose page has a size budget.
class ArgumentBuffer : public InPlaceBuffer {
 public:
  explicit ArgumentBuffer(std::string_view text) {
    // The get area is only read: nothing is ever put back into it.
    char* const begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

// Reads `text` as the dialogue reads a length, from a stream that holds it
// alone: a value only when the read takes every character and does not
// fail. The read stores the largest finite value of the sign, and fails,
// exactly when the number lies beyond the range.
ValueRead read_value(std::string_view text, float& value) {
  ArgumentBuffer buffer(text);
  std::istream in(&buffer);
  if (!read_float(in, value) || !in.eof()) return ValueRead::kNotANumber;
  if (!in.fail()) return ValueRead::kRead;
  return std::fabs(value) == FLT_MAX ? ValueRead::kBeyondRange : ValueRead::kNotANumber;
}

// Refuses `text`, which is no value; with a decimal comma, suggests the
// point where that makes a number ("2,5": "2.5").
int refuse_value(std::ostream& err, std::string_view text, ValueRead read) {
  if (read == ValueRead::kBeyondRange) {
    return refuse(err, "", text, " is beyond the range of a length\n");
  }
  // The text itself does not read, so it reads with points only when it
  // held a comma.
  std::string with_points(text);
  std::replace(with_points.begin(), with_points.end(), ',', '.');
  float ignored = 0;
  if (read_value(with_points, ignored) == ValueRead::kRead) {
    refuse(err, "", text, " is not a number; write a dot: ");
    err << with_points << '\n';
    return 2;
  }
  return refuse(err, "", text, " is not a number\n");
}

int refuse_unit(std::ostream& err, std::string_view before, std::string_view text) {
  refuse(err, before, text, "; use ");
  write_unit_list(err);
  err << '\n';
  return 2;
}

// Writes the report of `value_text` in `unit_text`, or refuses the first of
// the two that is wrong.
int convert(std::string_view value_text, std::string_view unit_text, ExponentWidth width,
            std::ostream& out, std::ostream& err) {
  float value = 0;
  const ValueRead read = read_value(value_text, value);
  if (read != ValueRead::kRead) return refuse_value(err, value_text, read);
  const UnitSymbol* const unit = unit_named(unit_text);
  if (unit == nullptr) return refuse_unit(err, "unknown unit ", unit_text);
  write_report(out, unit->unit, value, width);
  return 0;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One argument: a value with its unit after it ("2.5km", "-3m"), the unit
// being the letters it ends with (no number ends with a letter).
int convert_joined(std::string_view argument, ExponentWidth width, std::ostream& out,
                   std::ostream& err) {
  if (unit_named(argument) != nullptr) {
    return refuse(err, "missing value before ", argument, kTryHelp);
  }
  std::size_t split = argument.size();
  while (split > 0 && is_ascii_letter(argument[split - 1])) --split;
  // Letters alone are not a number, and say so better than as a unit.
  if (split == 0) split = argument.size();
  const std::string_view value_text = argument.substr(0, split);
  const std::string_view unit_text = argument.substr(split);
  if (!unit_text.empty()) return convert(value_text, unit_text, width, out, err);
  float value = 0;
  const ValueRead read = read_value(value_text, value);
  if (read != ValueRead::kRead) return refuse_value(err, value_text, read);
  return refuse_unit(err, "missing unit after ", value_text);
}

// Whether `argument` is an option rather than a value: it starts with "-"
// and something no number starts with ("-3" and "-.5" are values).
bool is_option(std::string_view argument) {
  if (argument.size() < 2 || argument[0] != '-') return false;
  const char next = argument[1];
  return next != '.' && (next < '0' || next > '9');
}

}  // namespace

std::optional<int> answer_command_line(int argc, const char* const* argv, std::string_view version,
                                       ExponentWidth width, std::ostream& out, std::ostream& err) {
  // The first three operands, which are all a refusal names; more are
  // counted only.
  std::string_view operands[3];
  std::size_t operand_count = 0;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (options_ended || !is_option(argument)) {
      if (operand_count < std::size(operands)) operands[operand_count] = argument;
      ++operand_count;
    } else if (argument == "--help") {
      out << kUsageBeforeUnits;
      write_unit_list(out);
      out << kUsageAfterUnits;
      return 0;
    } else if (argument == "--version") {
      out << "length-converter " << version << '\n' << kLicence;
      return 0;
    } else {
      return refuse(err, "unknown option ", argument, kTryHelp);
    }
  }
  switch (operand_count) {
    case 0:
      return std::nullopt;
    case 1:
      return convert_joined(operands[0], width, out, err);
    case 2:
      return convert(operands[0], operands[1], width, out, err);
    default:
      return refuse(err, "extra argument ", operands[2], kTryHelp);
  }
}

}  // namespace length_converter
