// SPDX-License-Identifier: MIT
// Runs the program with a standard input that cannot be read or a standard
// output that cannot be written. A failed read ends the dialogue, a failed
// write stops it at once; either is said on standard error, one line each,
// and the exit status is 1. With SIGPIPE at its default, a reader that goes
// away ends the program by that signal, as it ends any console program.
//
//   io_failure_test [EMULATOR [ARGUMENTS...]] PROGRAM
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "screen_texts.h"

namespace {

namespace texts = length_converter::screen_texts;

// The command that starts the program, from the command line.
std::vector<char*> program_command;

// Where the program's standard input comes from.
enum class Input {
  kEndlessPasses,   // "1\n" again and again, until the program has gone
  kTyped,           // `typed`, then the end of input
  kDirectory,       // "/"
  kClosed,          // no descriptor 0
  kHungUpTerminal,  // a terminal's master side: `typed`, then EIO, as the
                    // terminal (its other side) has been closed
};

// Where the program's standard output goes.
enum class Output {
  kPipe,        // read by this test
  kFullDisk,    // /dev/full
  kClosed,      // no descriptor 1
  kReaderGone,  // a pipe whose reading end is closed
  kSmallFile,   // a file under a size limit of `file_limit` bytes, SIGXFSZ ignored
};

struct Conditions {
  explicit Conditions(Input input_from, Output output_to = Output::kPipe,
                      std::string typed_text = "", bool sigpipe_ignored = false, rlim_t limit = 0,
                      std::vector<std::string> program_arguments = {})
      : input(input_from),
        output(output_to),
        typed(std::move(typed_text)),
        ignore_sigpipe(sigpipe_ignored),
        file_limit(limit),
        arguments(std::move(program_arguments)) {}

  Input input;
  Output output;
  std::string typed;
  bool ignore_sigpipe;
  rlim_t file_limit;
  std::vector<std::string> arguments;  // the program's, after its name
};

// How the program ended, and what it wrote to standard output (through
// Output::kPipe) and standard error.
struct Ending {
  bool exited = false;
  int value = -1;  // the exit status, or the signal that ended it
  std::string output;
  std::string errors;
};

// Makes the descriptor the program's standard input reads, and the one the
// test writes to or -1; closes what the program must not hold.
struct Ends {
  int program = -1;
  int test = -1;
};

Ends make_input(const Conditions& conditions) {
  int ends[2];
  switch (conditions.input) {
    case Input::kEndlessPasses:
    case Input::kTyped:
      if (pipe(ends) != 0) return {};
      return {ends[0], ends[1]};
    case Input::kDirectory:
      return {open("/", O_RDONLY | O_DIRECTORY), -1};
    case Input::kClosed:
      return {};
    case Input::kHungUpTerminal: {
      const int master = posix_openpt(O_RDWR | O_NOCTTY);
      if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
      const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
      if (terminal < 0) return {};
      // What the terminal writes, the master reads; once the terminal is
      // closed, a read of the master fails with EIO after what it holds.
      if (write(terminal, conditions.typed.data(), conditions.typed.size()) < 0) return {};
      close(terminal);
      return {master, -1};
    }
  }
  return {};
}

// The program's standard output and the end this test reads, or -1.
Ends make_output(const Conditions& conditions, const char* file_name) {
  int ends[2];
  switch (conditions.output) {
    case Output::kPipe:
      if (pipe(ends) != 0) return {};
      return {ends[1], ends[0]};
    case Output::kFullDisk:
      return {open("/dev/full", O_WRONLY), -1};
    case Output::kClosed:
      return {};
    case Output::kReaderGone:
      if (pipe(ends) != 0) return {};
      close(ends[0]);  // the reader is gone before the program writes
      return {ends[1], -1};
    case Output::kSmallFile:
      return {open(file_name, O_WRONLY | O_CREAT | O_TRUNC, 0600), -1};
  }
  return {};
}

// Reads `descriptors` until each has ended or a minute has passed, appending
// to `texts`; returns false at the deadline.
bool read_until_ended(std::vector<int> descriptors, std::vector<std::string*> texts) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (;;) {
    std::vector<pollfd> open_ones;
    for (const int descriptor : descriptors) {
      if (descriptor >= 0) open_ones.push_back({descriptor, POLLIN, 0});
    }
    if (open_ones.empty()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 ||
        poll(open_ones.data(), open_ones.size(), static_cast<int>(left.count())) <= 0) {
      return false;
    }
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
      for (const pollfd& ready : open_ones) {
        if (ready.fd != descriptors[i] || ready.revents == 0) continue;
        char chunk[4096];
        const ssize_t got = read(descriptors[i], chunk, sizeof chunk);
        if (got <= 0) {
          descriptors[i] = -1;
        } else {
          texts[i]->append(chunk, static_cast<std::size_t>(got));
        }
      }
    }
  }
}

// Starts the program as `conditions` say, with a PATH that holds no clear
// command, and returns how it ended; `value` stays -1 when it did not end
// within a minute.
Ending run_program(const Conditions& conditions) {
  char file_name[] = "/tmp/length-converter-io-XXXXXX";
  const int file = mkstemp(file_name);
  if (file < 0) return {};
  close(file);
  const Ends input = make_input(conditions);
  const Ends output = make_output(conditions, file_name);
  int errors[2];
  if (pipe(errors) != 0) return {};
  std::vector<char*> argv(program_command.begin(), program_command.end() - 1);
  for (const std::string& argument : conditions.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, conditions.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    if (conditions.output == Output::kSmallFile) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{conditions.file_limit, conditions.file_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Descriptors 0 and 1 are the program's, or closed.
    if (input.program >= 0) dup2(input.program, STDIN_FILENO);
    if (input.program < 0) close(STDIN_FILENO);
    if (output.program >= 0) dup2(output.program, STDOUT_FILENO);
    if (output.program < 0) close(STDOUT_FILENO);
    dup2(errors[1], STDERR_FILENO);
    for (const int descriptor :
         {input.program, input.test, output.program, output.test, errors[0], errors[1]}) {
      if (descriptor > STDERR_FILENO) close(descriptor);
    }
    setenv("PATH", NO_CLEAR_PATH, 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  for (const int descriptor : {input.program, output.program, errors[1]}) {
    if (descriptor >= 0) close(descriptor);
  }

  std::thread feeder([&conditions, fd = input.test] {
    if (fd < 0) return;
    if (conditions.input == Input::kEndlessPasses) {
      // A write fails once the program has ended and closed its input.
      const std::string pass = "1\n1\n1\n";
      while (write(fd, pass.data(), pass.size()) > 0) {
      }
    } else if (write(fd, conditions.typed.data(), conditions.typed.size()) < 0) {
      std::perror("writing the program's input");
    }
    close(fd);
  });
  Ending ending;
  const bool ended = read_until_ended({output.test, errors[0]}, {&ending.output, &ending.errors});
  if (!ended) {
    kill(pid, SIGKILL);
    ending.errors += "(did not end)";
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (ended && WIFEXITED(status)) {
    ending.exited = true;
    ending.value = WEXITSTATUS(status);
  } else if (ended && WIFSIGNALED(status)) {
    ending.value = WTERMSIG(status);
  }
  feeder.join();
  for (const int descriptor : {output.test, errors[0]}) {
    if (descriptor >= 0) close(descriptor);
  }
  std::remove(file_name);
  return ending;
}

TEST(OutputFailure, StopsAtTheFirstFailedWriteAndSaysWhy) {
  ASSERT_GT(program_command.size(), 1u) << "no program named on the command line";
  struct {
    const char* name;
    Conditions conditions;
    const char* errors;
  } cases[] = {
      {"a full disk", Conditions{Input::kEndlessPasses, Output::kFullDisk},
       "length-converter: write error: No space left on device\n"},
      {"a closed standard output", Conditions{Input::kEndlessPasses, Output::kClosed},
       "length-converter: write error: Bad file descriptor\n"},
      {"a reader gone, SIGPIPE ignored",
       Conditions{Input::kEndlessPasses, Output::kReaderGone, "", true},
       "length-converter: write error: Broken pipe\n"},
      // "2" runs up to the end of input: the value prompt after it is held
      // until the last flush, which goes past the 200 bytes.
      {"a file that fills at the last flush",
       Conditions{Input::kTyped, Output::kSmallFile, "2", false, 200},
       "length-converter: write error: File too large\n"},
      // A length on the command line: its report is the only write.
      {"a full disk, 2.5 km",
       Conditions{Input::kTyped, Output::kFullDisk, "", false, 0, {"2.5", "km"}},
       "length-converter: write error: No space left on device\n"},
      {"a closed standard output, 2.5km",
       Conditions{Input::kTyped, Output::kClosed, "", false, 0, {"2.5km"}},
       "length-converter: write error: Bad file descriptor\n"},
      {"a reader gone, SIGPIPE ignored, -3 m",
       Conditions{Input::kTyped, Output::kReaderGone, "", true, 0, {"-3", "m"}},
       "length-converter: write error: Broken pipe\n"},
      {"a file too small for the report, 1 mm",
       Conditions{Input::kTyped, Output::kSmallFile, "", false, 20, {"1", "mm"}},
       "length-converter: write error: File too large\n"},
  };
  for (const auto& c : cases) {
    const Ending ending = run_program(c.conditions);
    EXPECT_TRUE(ending.exited) << c.name << ": ended by signal " << ending.value;
    EXPECT_EQ(ending.value, 1) << c.name;
    EXPECT_EQ(ending.errors, c.errors) << c.name;
  }
}

TEST(OutputFailure, EndsBySigpipeWhenTheReaderIsGoneAndSigpipeIsAtItsDefault) {
  ASSERT_GT(program_command.size(), 1u) << "no program named on the command line";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"2.5", "km"}}) {
    const Ending ending = run_program(
        Conditions{Input::kEndlessPasses, Output::kReaderGone, "", false, 0, arguments});
    EXPECT_FALSE(ending.exited) << arguments.size() << " arguments: exited with status "
                                << ending.value;
    EXPECT_EQ(ending.value, SIGPIPE) << arguments.size() << " arguments";
    EXPECT_EQ(ending.errors, "") << arguments.size() << " arguments";
  }
}

// A read that fails is not the end of input: the dialogue ends there, as at
// the end, but the program says why and exits with 1. The end itself is
// still a success.
TEST(InputFailure, EndsTheDialogueAndSaysWhy) {
  ASSERT_GT(program_command.size(), 1u) << "no program named on the command line";
  const std::string menu = texts::kUnitMenu;
  const std::string value_prompt = texts::kValuePrompt;
  struct {
    const char* name;
    Conditions conditions;
    int status;
    std::string output;
    const char* errors;
  } cases[] = {
      {"a directory", Conditions{Input::kDirectory}, 1, menu,
       "length-converter: read error: Is a directory\n"},
      {"a closed standard input", Conditions{Input::kClosed}, 1, menu,
       "length-converter: read error: Bad file descriptor\n"},
      {"a terminal gone after 2", Conditions{Input::kHungUpTerminal, Output::kPipe, "2\n"}, 1,
       menu + value_prompt, "length-converter: read error: Input/output error\n"},
      {"the end of input after 2", Conditions{Input::kTyped, Output::kPipe, "2\n"}, 0,
       menu + value_prompt, ""},
      {"the end of input", Conditions{Input::kTyped, Output::kPipe, ""}, 0, menu, ""},
  };
  for (const auto& c : cases) {
    const Ending ending = run_program(c.conditions);
    EXPECT_TRUE(ending.exited) << c.name << ": ended by signal " << ending.value;
    EXPECT_EQ(ending.value, c.status) << c.name;
    EXPECT_EQ(ending.output, c.output) << c.name;
    EXPECT_EQ(ending.errors, c.errors) << c.name;
  }
}

// A length that runs up to a failed read is still converted, and its report
// held for the last flush; when that fails too, both are said, in the order
// they came.
TEST(InputFailure, SaysSoWhenTheLastFlushFailsToo) {
  ASSERT_GT(program_command.size(), 1u) << "no program named on the command line";
  // The menu and the value prompt fit in 250 bytes, the report does not.
  const Ending ending =
      run_program(Conditions{Input::kHungUpTerminal, Output::kSmallFile, "2\n1", false, 250});
  EXPECT_TRUE(ending.exited) << "ended by signal " << ending.value;
  EXPECT_EQ(ending.value, 1);
  EXPECT_EQ(ending.errors,
            "length-converter: read error: Input/output error\n"
            "length-converter: write error: File too large\n");
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // The feeder's writes fail once the program has gone.
  signal(SIGPIPE, SIG_IGN);
  program_command.assign(argv + 1, argv + argc);
  program_command.push_back(nullptr);
  return RUN_ALL_TESTS();
}
