// SPDX-License-Identifier: MIT
// Runs the program with command lines it refuses: each must write one line
// to standard error, nothing to standard output, and exit with status 2,
// without reading standard input.
//
//   refusal_test [EMULATOR [ARGUMENTS...]] PROGRAM
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "screen_texts.h"
#include "shown_arguments.h"

namespace {

using length_converter::shown_arguments;

// The command that starts the program, from the command line.
std::vector<std::string> program_command;

struct Ending {
  int status = -1;  // the exit status, or -1 when it did not exit
  std::string output;
  std::string errors;
};

std::string read_all(int descriptor) {
  std::string text;
  char chunk[4096];
  for (ssize_t got; (got = read(descriptor, chunk, sizeof chunk)) > 0;) {
    text.append(chunk, static_cast<std::size_t>(got));
  }
  return text;
}

// Runs the program with `arguments` after its name, standard input a pipe
// that holds a whole dialogue (which a refusal must leave unread).
Ending run_program(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = program_command;
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int input[2];
  int output[2];
  int errors[2];
  if (pipe(input) != 0 || pipe(output) != 0 || pipe(errors) != 0) return {};
  const std::string dialogue = "2\n1\n2\n";
  if (write(input[1], dialogue.data(), dialogue.size()) < 0) return {};
  close(input[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  for (const int descriptor : {input[0], output[0], output[1], errors[0], errors[1]}) {
    posix_spawn_file_actions_addclose(&actions, descriptor);
  }
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  for (const int descriptor : {input[0], output[1], errors[1]}) close(descriptor);
  Ending ending;
  if (spawned == 0) {
    // A line or two at most: neither pipe fills while the other is read.
    ending.output = read_all(output[0]);
    ending.errors = read_all(errors[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) ending.status = WEXITSTATUS(status);
  }
  close(output[0]);
  close(errors[0]);
  return ending;
}

TEST(Refusal, SaysWhatIsWrongOnOneLineAndExitsWithTwo) {
  ASSERT_FALSE(program_command.empty()) << "no program named on the command line";
  const std::string try_help = "; try 'length-converter --help'\n";
  const std::string use_units = std::string("; use ") + TEXT_UNIT_SYMBOLS + "\n";
  struct {
    std::vector<std::string> arguments;
    std::string errors;
  } cases[] = {
      {{"2,5", "km"}, "length-converter: '2,5' is not a number; write a dot: 2.5\n"},
      {{"2,5km"}, "length-converter: '2,5' is not a number; write a dot: 2.5\n"},
      {{"12abc", "m"}, "length-converter: '12abc' is not a number\n"},
      {{"0x10", "m"}, "length-converter: '0x10' is not a number\n"},
      {{"1e", "cm"}, "length-converter: '1e' is not a number\n"},
      {{".", "mm"}, "length-converter: '.' is not a number\n"},
      {{"inf", "km"}, "length-converter: 'inf' is not a number\n"},
      {{"", "km"}, "length-converter: '' is not a number\n"},
      {{"1e39", "m"}, "length-converter: '1e39' is beyond the range of a length\n"},
      {{"-1e39m"}, "length-converter: '-1e39' is beyond the range of a length\n"},
      {{"5", "parsecs"}, "length-converter: unknown unit 'parsecs'" + use_units},
      {{"5parsecs"}, "length-converter: unknown unit 'parsecs'" + use_units},
      {{"5"}, "length-converter: missing unit after '5'" + use_units},
      {{"km"}, "length-converter: missing value before 'km'" + try_help},
      {{"1", "km", "2"}, "length-converter: extra argument '2'" + try_help},
      {{"--metres"}, "length-converter: unknown option '--metres'" + try_help},
      {{"--", "--help", "m"}, "length-converter: '--help' is not a number\n"},
      {{"5",
        "a\nb\x1b[2J\x9b"
        "2J\xc2\x9bH"},
       "length-converter: unknown unit 'a\\x0ab\\x1b[2J\\x9b2J\\xc2\\x9bH'" + use_units},
      {{"5", "\xc5\x82\xc3\xb3\xc5\xbc"},  // "łóż": UTF-8, as it is
       "length-converter: unknown unit '\xc5\x82\xc3\xb3\xc5\xbc'" + use_units},
  };
  for (const auto& c : cases) {
    const Ending ending = run_program(c.arguments);
    EXPECT_EQ(ending.status, 2) << "arguments" << shown_arguments(c.arguments);
    EXPECT_EQ(ending.output, "") << "arguments" << shown_arguments(c.arguments);
    EXPECT_EQ(ending.errors, c.errors) << "arguments" << shown_arguments(c.arguments);
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  program_command.assign(argv + 1, argv + argc);
  return RUN_ALL_TESTS();
}
