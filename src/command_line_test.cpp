// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "report.h"
#include "screen_texts.h"
#include "shown_arguments.h"

namespace length_converter {
namespace {

struct Answer {
  std::optional<int> status;
  std::string out;
  std::string err;
};

Answer answer(const std::vector<std::string>& arguments,
              ExponentWidth width = ExponentWidth::kThree) {
  std::vector<const char*> argv = {"length-converter"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  std::ostringstream out;
  std::ostringstream err;
  const std::optional<int> status =
      answer_command_line(static_cast<int>(argv.size() - 1), argv.data(), "9.8.7", width, out, err);
  return {status, out.str(), err.str()};
}

// The dialogue's report of `value` in `unit`, as the program writes it.
std::string report(Unit unit, float value, ExponentWidth width = ExponentWidth::kThree) {
  std::ostringstream out;
  write_report(out, unit, value, width);
  return out.str();
}

std::string refused(const std::string& line) { return "length-converter: " + line + "\n"; }

constexpr auto kKm = Unit::kKilometres;
constexpr auto kM = Unit::kMetres;
constexpr auto kCm = Unit::kCentimetres;
constexpr auto kMm = Unit::kMillimetres;

TEST(AnswerCommandLine, AnswersOptionsConvertsALengthAndRefusesAnythingElse) {
  const std::string usage = "Usage: length-converter [--help | --version]\n";
  const std::string version = "length-converter 9.8.7\nLicence: MIT";
  const std::string try_help = "; try 'length-converter --help'";
  const std::string use_units = std::string("; use ") + TEXT_UNIT_SYMBOLS;
  const auto kTwo = ExponentWidth::kTwo;
  struct {
    std::vector<std::string> arguments;
    std::optional<int> status;
    std::string out;  // the whole of standard output, or how it starts for --help and --version
    std::string err;
    ExponentWidth width = ExponentWidth::kThree;
  } cases[] = {
      // The dialogue.
      {{}, std::nullopt, "", ""},
      {{"--"}, std::nullopt, "", ""},
      // Options: the first decides, wherever it stands before "--".
      {{"--help"}, 0, usage, ""},
      {{"--help", "--foo"}, 0, usage, ""},
      {{"2.5", "km", "--help"}, 0, usage, ""},
      {{"1", "2", "3", "--version"}, 0, version, ""},
      {{"--version"}, 0, version, ""},
      {{"--version", "--help"}, 0, version, ""},
      {{"--foo"}, 2, "", refused("unknown option '--foo'" + try_help)},
      {{"--foo", "--help"}, 2, "", refused("unknown option '--foo'" + try_help)},
      {{"-h"}, 2, "", refused("unknown option '-h'" + try_help)},
      {{"--help=x"}, 2, "", refused("unknown option '--help=x'" + try_help)},
      {{"-inf", "m"}, 2, "", refused("unknown option '-inf'" + try_help)},
      {{"--", "--help", "m"}, 2, "", refused("'--help' is not a number")},
      // A value and its unit, apart or joined; a sign is a value's.
      {{"2.5", "km"}, 0, report(kKm, 2.5f), ""},
      {{"2.5km"}, 0, report(kKm, 2.5f), ""},
      {{"-3", "m"}, 0, report(kM, -3.0f), ""},
      {{"-3m"}, 0, report(kM, -3.0f), ""},
      {{"--", "-3", "m"}, 0, report(kM, -3.0f), ""},
      {{"-.5cm"}, 0, report(kCm, -0.5f), ""},
      {{"1e3mm"}, 0, report(kMm, 1000.0f), ""},
      {{"+.5", "cm"}, 0, report(kCm, 0.5f), ""},
      {{"5.", "mm"}, 0, report(kMm, 5.0f), ""},
      {{"-0", "m"}, 0, report(kM, -0.0f), ""},
      {{"16777217", "km"}, 0, report(kKm, 16777216.0f), ""},
      {{"1e-45", "mm"}, 0, report(kMm, std::numeric_limits<float>::denorm_min()), ""},
      {{"1e-50", "m"}, 0, report(kM, 0.0f), ""},
      {{"3.4028235e38", "m"}, 0, report(kM, FLT_MAX), ""},
      // The reader skips white space before a number, as in the dialogue.
      {{"\t 7", "m"}, 0, report(kM, 7.0f), ""},
      {{"1", "km"}, 0, report(kKm, 1.0f, kTwo), "", kTwo},
      // Values that the reader does not read whole, or fails on.
      {{"2,5", "m"}, 2, "", refused("'2,5' is not a number; write a dot: 2.5")},
      {{"2,5km"}, 2, "", refused("'2,5' is not a number; write a dot: 2.5")},
      {{"-1,5e3", "m"}, 2, "", refused("'-1,5e3' is not a number; write a dot: -1.5e3")},
      {{"1,000,5", "m"}, 2, "", refused("'1,000,5' is not a number")},
      {{"12abc", "m"}, 2, "", refused("'12abc' is not a number")},
      {{"0x10", "m"}, 2, "", refused("'0x10' is not a number")},
      {{"1e", "m"}, 2, "", refused("'1e' is not a number")},
      {{".", "m"}, 2, "", refused("'.' is not a number")},
      {{"-", "m"}, 2, "", refused("'-' is not a number")},
      {{"inf", "m"}, 2, "", refused("'inf' is not a number")},
      {{"", "m"}, 2, "", refused("'' is not a number")},
      {{" ", "m"}, 2, "", refused("' ' is not a number")},
      {{"2.5 ", "m"}, 2, "", refused("'2.5 ' is not a number")},
      {{""}, 2, "", refused("'' is not a number")},
      {{"abc"}, 2, "", refused("'abc' is not a number")},
      {{"1e39", "m"}, 2, "", refused("'1e39' is beyond the range of a length")},
      {{"-1e39m"}, 2, "", refused("'-1e39' is beyond the range of a length")},
      {{"1e39"}, 2, "", refused("'1e39' is beyond the range of a length")},
      {{"1e39x", "m"}, 2, "", refused("'1e39x' is not a number")},
      // Units.
      {{"5", "parsecs"}, 2, "", refused("unknown unit 'parsecs'" + use_units)},
      {{"5parsecs"}, 2, "", refused("unknown unit 'parsecs'" + use_units)},
      {{"12abc"}, 2, "", refused("unknown unit 'abc'" + use_units)},
      {{"5", "KM"}, 2, "", refused("unknown unit 'KM'" + use_units)},
      {{"5", ""}, 2, "", refused("unknown unit ''" + use_units)},
      {{"2,5", "parsecs"}, 2, "", refused("'2,5' is not a number; write a dot: 2.5")},
      // A value or a unit missing, or one argument too many.
      {{"5"}, 2, "", refused("missing unit after '5'" + use_units)},
      {{"-2.5"}, 2, "", refused("missing unit after '-2.5'" + use_units)},
      {{"km"}, 2, "", refused("missing value before 'km'" + try_help)},
      {{"1", "m", "x"}, 2, "", refused("extra argument 'x'" + try_help)},
      // Control characters stay visible text, every hex digit in them.
      {{"a\nb\x1b[2J\x7f", "m"}, 2, "", refused("'a\\x0ab\\x1b[2J\\x7f' is not a number")},
      {{"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0b\x0c\x0d\x0e\x0f\x10\x1f", "m"},
       2,
       "",
       refused("'\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\x09\\x0b\\x0c\\x0d\\x0e\\x0f\\x10\\x1f'"
               " is not a number")},
      // 8-bit controls too, alone or as UTF-8; other UTF-8 as it is.
      {{"5",
        "\x80\x9b"
        "H\x9f"},
       2,
       "",
       refused("unknown unit '\\x80\\x9bH\\x9f'" + use_units)},
      {{"5",
        "\xc2\x9b"
        "2J"},
       2,
       "",
       refused("unknown unit '\\xc2\\x9b2J'" + use_units)},
      {{"5", "\xc5\x82\xc2\xa0\xe2\x82\xac\xf0\x9f\x98\x80"},
       2,
       "",
       refused("unknown unit '\xc5\x82\xc2\xa0\xe2\x82\xac\xf0\x9f\x98\x80'" + use_units)},
      // Not UTF-8: an overlong form, a surrogate, past U+10FFFF, cut short.
      {{"5", "\xe0\x80\x80\xed\xa0\x8f\xf4\x90\x80\x80\xc5"},
       2,
       "",
       refused("unknown unit '\xe0\\x80\\x80\xed\xa0\\x8f\xf4\\x90\\x80\\x80\xc5'" + use_units)},
      {{"--x\x9b"}, 2, "", refused("unknown option '--x\\x9b'" + try_help)},
      // The bounds of each kind of UTF-8 character, shown by the 8-bit
      // bytes in it: written as they are where the character is whole,
      // escaped where not.
      {{"5", "\xdf\x80\xe0\xa0\x80\xe1\x80\x80\xec\xbf\x80\xed\x9f\x80\xee\x80\x80\xef\xbf\x80"},
       2,
       "",
       refused("unknown unit '\xdf\x80\xe0\xa0\x80\xe1\x80\x80\xec\xbf\x80\xed\x9f\x80\xee\x80\x80"
               "\xef\xbf\x80'" +
               use_units)},
      {{"5", "\xf0\x90\x80\x80\xf1\x80\x80\x80\xf3\xbf\xbf\x80\xf4\x8f\x80\x80\xe1\x80\xbf"},
       2,
       "",
       refused("unknown unit '\xf0\x90\x80\x80\xf1\x80\x80\x80\xf3\xbf\xbf\x80\xf4\x8f\x80\x80"
               "\xe1\x80\xbf'" +
               use_units)},
      {{"5",
        "\xc1\x80\xe0\x9f\x80\xf0\x8f\x80\x80\xf5\x80\xe1\x80"
        "A\xe1\x80\xc0\xe1\x80"},
       2,
       "",
       refused("unknown unit '\xc1\\x80\xe0\\x9f\\x80\xf0\\x8f\\x80\\x80\xf5\\x80\xe1\\x80A"
               "\xe1\\x80\xc0\xe1\\x80'" +
               use_units)},
      {{"5", "\xc2\x80\xc2\x9f\xc2\x85\xc3\xa9"},
       2,
       "",
       refused("unknown unit '\\xc2\\x80\\xc2\\x9f\\xc2\\x85\xc3\xa9'" + use_units)},
      // The letters that end a value make its unit; "-9" is a value.
      {{"5xyz"}, 2, "", refused("unknown unit 'xyz'" + use_units)},
      {{"5AZ"}, 2, "", refused("unknown unit 'AZ'" + use_units)},
      {{"-9m"}, 0, report(kM, -9.0f), ""},
  };
  for (const auto& c : cases) {
    const Answer got = answer(c.arguments, c.width);
    EXPECT_EQ(got.status, c.status) << "arguments" << shown_arguments(c.arguments);
    const bool option = c.out.rfind("Usage:", 0) == 0 || c.out.rfind("length-converter ", 0) == 0;
    EXPECT_EQ(option ? got.out.substr(0, c.out.size()) : got.out, c.out)
        << "arguments" << shown_arguments(c.arguments);
    EXPECT_EQ(got.err, c.err) << "arguments" << shown_arguments(c.arguments);
  }
}

TEST(AnswerCommandLine, VersionIsTwoLinesAndHelpShowsTheFormsAndNamesTheManual) {
  const Answer version = answer({"--version"});
  EXPECT_EQ(version.out, "length-converter 9.8.7\nLicence: MIT, with no warranty.\n");
  const Answer help = answer({"--help"});
  for (const char* part :
       {"length-converter [--] VALUE UNIT\n", "length-converter [--] VALUEUNIT\n",
        TEXT_UNIT_SYMBOLS, "Example: length-converter 2.5 km", "man length-converter"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part << " is not in:\n" << help.out;
  }
  EXPECT_EQ(help.out.back(), '\n');
}

TEST(AnswerCommandLine, RunsTheDialogueWithoutAnArgumentEvenWithNoProgramName) {
  const char* const no_name[] = {nullptr};
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(answer_command_line(0, no_name, "9.8.7", ExponentWidth::kThree, out, err),
            std::nullopt);
  EXPECT_EQ(out.str() + err.str(), "");
}

}  // namespace
}  // namespace length_converter
