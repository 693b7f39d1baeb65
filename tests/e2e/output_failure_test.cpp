// SPDX-License-Identifier: MIT
// Runs the program with a standard output that cannot be written: it must
// stop at the first failed write, say so on standard error and exit with 1;
// with SIGPIPE at its default, a reader that goes away ends it by that
// signal, as it ends any console program.
//
//   output_failure_test [EMULATOR [ARGUMENTS...]] PROGRAM
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// The command that starts the program, from the command line.
std::vector<char*> program_command;

// Where the program's standard output goes.
enum class Output { kFullDisk, kClosed, kReaderGone };

// How the program ended, and what it wrote to standard error.
struct Ending {
  bool exited = false;
  int value = -1;  // the exit status, or the signal that ended it
  std::string errors;
};

// Starts the program with `output` as its standard output and SIGPIPE
// ignored or at its default, feeds it passes ("1\n", endless) until it stops,
// and returns how it ended; `value` stays -1 when it did not end within a
// minute.
Ending run_program(Output output, bool ignore_sigpipe) {
  int input[2];
  int errors[2];
  int sink[2];
  if (pipe(input) != 0 || pipe(errors) != 0 || pipe(sink) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
    dup2(input[0], STDIN_FILENO);
    dup2(errors[1], STDERR_FILENO);
    switch (output) {
      case Output::kFullDisk:
        dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
        break;
      case Output::kClosed:
        close(STDOUT_FILENO);
        break;
      case Output::kReaderGone:
        dup2(sink[1], STDOUT_FILENO);
        break;
    }
    for (const int descriptor : {input[0], input[1], errors[0], errors[1], sink[0], sink[1]}) {
      if (descriptor > STDERR_FILENO) close(descriptor);
    }
    execv(program_command[0], program_command.data());
    _exit(127);
  }
  close(input[0]);
  close(errors[1]);
  close(sink[0]);  // the reader is gone before the program writes
  close(sink[1]);

  // Endless answers from a thread of its own; a write fails once the
  // program has ended and closed its input.
  std::thread feeder([fd = input[1]] {
    const std::string pass = "1\n1\n1\n";
    while (write(fd, pass.data(), pass.size()) > 0) {
    }
    close(fd);
  });
  // Standard error ends when the program does, or at the deadline.
  Ending ending;
  bool timed_out = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{errors[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
      timed_out = true;
      break;
    }
    char chunk[256];
    const ssize_t got = read(errors[0], chunk, sizeof chunk);
    if (got <= 0) break;
    ending.errors.append(chunk, static_cast<std::size_t>(got));
  }
  if (timed_out) {
    kill(pid, SIGKILL);
    ending.errors += "(did not end)";
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!timed_out && WIFEXITED(status)) {
    ending.exited = true;
    ending.value = WEXITSTATUS(status);
  } else if (!timed_out && WIFSIGNALED(status)) {
    ending.value = WTERMSIG(status);
  }
  feeder.join();
  close(errors[0]);
  return ending;
}

TEST(OutputFailure, StopsAtTheFirstFailedWriteAndSaysWhy) {
  ASSERT_GT(program_command.size(), 1u) << "no program named on the command line";
  struct {
    const char* name;
    Output output;
    bool ignore_sigpipe;
    const char* errors;
  } cases[] = {
      {"a full disk", Output::kFullDisk, false,
       "length-converter: write error: No space left on device\n"},
      {"a closed standard output", Output::kClosed, false,
       "length-converter: write error: Bad file descriptor\n"},
      {"a reader gone, SIGPIPE ignored", Output::kReaderGone, true,
       "length-converter: write error: Broken pipe\n"},
  };
  for (const auto& c : cases) {
    const Ending ending = run_program(c.output, c.ignore_sigpipe);
    EXPECT_TRUE(ending.exited) << c.name << ": ended by signal " << ending.value;
    EXPECT_EQ(ending.value, 1) << c.name;
    EXPECT_EQ(ending.errors, c.errors) << c.name;
  }
}

TEST(OutputFailure, EndsBySigpipeWhenTheReaderIsGoneAndSigpipeIsAtItsDefault) {
  ASSERT_GT(program_command.size(), 1u) << "no program named on the command line";
  const Ending ending = run_program(Output::kReaderGone, false);
  EXPECT_FALSE(ending.exited) << "exited with status " << ending.value;
  EXPECT_EQ(ending.value, SIGPIPE);
  EXPECT_EQ(ending.errors, "");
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
