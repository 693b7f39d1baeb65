// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace length_converter {
namespace {

struct Answer {
  std::optional<int> status;
  std::string out;
  std::string err;
};

Answer answer(const std::vector<const char*>& arguments) {
  std::vector<const char*> argv = {"length-converter"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.push_back(nullptr);
  std::ostringstream out;
  std::ostringstream err;
  const std::optional<int> status =
      answer_command_line(static_cast<int>(argv.size() - 1), argv.data(), "9.8.7", out, err);
  return {status, out.str(), err.str()};
}

std::string shown(const std::vector<const char*>& arguments) {
  std::string list;
  for (const char* argument : arguments) list += std::string(" [") + argument + "]";
  return list.empty() ? " (none)" : list;
}

TEST(AnswerCommandLine, AnswersHelpAndVersionAndRefusesAnythingElse) {
  const std::string refused_foo =
      "length-converter: unknown argument '--foo'; try 'length-converter --help'\n";
  struct {
    std::vector<const char*> arguments;
    std::optional<int> status;
    const char* out_starts;  // what standard output starts with
    std::string err;
  } cases[] = {
      {{}, std::nullopt, "", ""},
      {{"--help"}, 0, "Usage: length-converter [--help | --version]\n", ""},
      {{"--help", "--foo"}, 0, "Usage: ", ""},  // the first argument decides
      {{"--version"}, 0, "length-converter 9.8.7\nLicence: MIT", ""},
      {{"--version", "--help"}, 0, "length-converter 9.8.7\n", ""},
      {{"--foo"}, 2, "", refused_foo},
      {{"--foo", "--help"}, 2, "", refused_foo},
      {{"-h"}, 2, "", "length-converter: unknown argument '-h'; try 'length-converter --help'\n"},
      {{"--help=x"},
       2,
       "",
       "length-converter: unknown argument '--help=x'; try 'length-converter --help'\n"},
      {{""}, 2, "", "length-converter: unknown argument ''; try 'length-converter --help'\n"},
      {{"two words"},
       2,
       "",
       "length-converter: unknown argument 'two words'; try 'length-converter --help'\n"},
      // A line end or an escape sequence in an argument stays visible text.
      {{"a\nb\x1b[2J\x7f"},
       2,
       "",
       "length-converter: unknown argument 'a\\x0ab\\x1b[2J\\x7f'; try 'length-converter "
       "--help'\n"},
  };
  for (const auto& c : cases) {
    const Answer got = answer(c.arguments);
    EXPECT_EQ(got.status, c.status) << "arguments" << shown(c.arguments);
    EXPECT_EQ(got.out.substr(0, std::string(c.out_starts).size()), c.out_starts)
        << "arguments" << shown(c.arguments);
    if (c.status != 0) {
      EXPECT_EQ(got.out, "") << "arguments" << shown(c.arguments);
    }
    EXPECT_EQ(got.err, c.err) << "arguments" << shown(c.arguments);
  }
}

TEST(AnswerCommandLine, VersionIsTwoLinesAndHelpNamesTheManual) {
  const Answer version = answer({"--version"});
  EXPECT_EQ(version.out, "length-converter 9.8.7\nLicence: MIT, with no warranty.\n");
  const Answer help = answer({"--help"});
  EXPECT_NE(help.out.find("man length-converter"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.back(), '\n');
}

TEST(AnswerCommandLine, RunsTheDialogueWithoutAnArgumentEvenWithNoProgramName) {
  const char* const no_name[] = {nullptr};
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(answer_command_line(0, no_name, "9.8.7", out, err), std::nullopt);
  EXPECT_EQ(out.str() + err.str(), "");
}

}  // namespace
}  // namespace length_converter
