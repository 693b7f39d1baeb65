// SPDX-License-Identifier: MIT
// Drives the program through pipes one answer at a time: each prompt must
// arrive while the program waits for its answer, before the answer is sent.
//
//   prompt_timing_test [EMULATOR [ARGUMENTS...]] PROGRAM
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "screen_texts.h"
#include "settled_processes.h"

namespace {

using length_converter::Deadline;

// Generous, for a program that is slow to start (under an emulator); a
// wrong prompt fails as soon as the program waits with its output stopped.
constexpr std::chrono::seconds kPromptDeadline{10};

// The command that starts the program, from the command line.
std::vector<char*> program_command;

class Program {
 public:
  Program() {
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      setsid();  // a session of its own, whose processes are watched
      dup2(to_child[0], STDIN_FILENO);
      dup2(from_child[1], STDOUT_FILENO);
      close(to_child[1]);
      close(from_child[0]);
      setenv("PATH", NO_CLEAR_PATH, 1);
      execv(program_command[0], program_command.data());
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
    settled_processes_.watch(pid_);
  }

  ~Program() {
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool started() const { return pid_ > 0; }

  // Reads until `expected` has arrived, the program waits without it, the
  // output ends or the deadline passes; returns what arrived.
  std::string read_text(const std::string& expected) {
    std::string text;
    while (text.size() < expected.size()) {
      const std::string piece = read_some();
      if (piece.empty()) break;
      text += piece;
    }
    return text;
  }

  void send(const std::string& answer) {
    settled_processes_.reset();
    ASSERT_EQ(write(input_, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
  }

  // Waits for the output to end; returns whether it ended with nothing more.
  bool output_ends() {
    if (!wait_for_output()) return false;
    char byte;
    return read(output_, &byte, 1) == 0;
  }

  int exit_status() {
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  // Waits until the output can be read (it may have ended); false when the
  // program waits with its output stopped, or at the deadline.
  bool wait_for_output() {
    const Deadline deadline(kPromptDeadline);
    while (const int remaining = deadline.remaining_ms()) {
      pollfd ready{output_, POLLIN, 0};
      const int polled = poll(&ready, 1, std::min(remaining, length_converter::kQuietMs));
      if (polled > 0) return true;
      if (polled < 0 && errno != EINTR) return false;
      // Before its first output the program may still be starting.
      if (polled == 0 && written_ && settled_processes_.settled()) return false;
    }
    return false;
  }

  // What one read of the output returns, "" at its end or when nothing comes.
  std::string read_some() {
    if (!wait_for_output()) return "";
    char chunk[4096];
    const ssize_t got = read(output_, chunk, sizeof chunk);
    if (got <= 0) return "";
    written_ = true;
    settled_processes_.reset();
    return std::string(chunk, static_cast<std::size_t>(got));
  }

  length_converter::SettledProcesses settled_processes_;
  bool written_ = false;
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool reaped_ = false;
};

TEST(Prompts, ArriveBeforeTheProgramWaitsForTheAnswer) {
  signal(SIGPIPE, SIG_IGN);
  namespace texts = length_converter::screen_texts;
  // The report of one metre, and the continue prompt under it.
  const std::string report_and_continue_prompt =
      texts::kUnderValue + texts::kHeader + "\n" + TEXT_LABEL_KILOMETRES "0.001\n\n" +
      TEXT_LABEL_CENTIMETRES "100\n\n" + TEXT_LABEL_MILLIMETRES "1000\n" + texts::kContinuePrompt;
  struct {
    std::string prompt;
    std::string answer;
  } steps[] = {
      {texts::kUnitMenu, "2\n"},
      // A line end alone: nothing new, still waiting.
      {texts::kValuePrompt, "\n"},
      {"", "1\n"},
      {report_and_continue_prompt, "1\n"},
      {texts::kUnitMenu, "2"},
      {"", "\n"},
      {texts::kValuePrompt, "1\n"},
      {report_and_continue_prompt, "2\n"},
  };

  ASSERT_GT(program_command.size(), 1u) << "no program named on the command line";
  Program program;
  ASSERT_TRUE(program.started());
  for (const auto& step : steps) {
    EXPECT_EQ(program.read_text(step.prompt), step.prompt) << "before the answer " << step.answer;
    program.send(step.answer);
  }
  EXPECT_TRUE(program.output_ends());
  EXPECT_EQ(program.exit_status(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  program_command.assign(argv + 1, argv + argc);
  program_command.push_back(nullptr);
  return RUN_ALL_TESTS();
}
